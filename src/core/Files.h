#pragma once

#include <string>
#include <string_view>
#include <vector>

class TextBuffer;

// Small wrappers around every file and folder access. They never throw and answer success as a
// bool; on failure the output is left unchanged or partly filled. Paths use "/".

enum class FileSizeLimit {
    Standard, // 1 to 20,971,519 bytes
    None, // any non-empty file a TextBuffer can hold
};

constexpr long long maximumFileSize = 20'971'519;

// Reads a regular file into the buffer (two zero bytes follow the content). Fails for a missing
// or unreadable file, for 0 bytes and, with the standard limit, for 20,971,520 bytes or more.
// True once a file of acceptable size was opened, even when fewer bytes could be read (the
// buffer's length is then what was read).
bool readWholeFile(std::string_view path, TextBuffer& buffer, FileSizeLimit limit = FileSizeLimit::Standard);

// Creates or replaces folder + name with the bytes; true only when all were written. A zero
// count or missing data fails. The old content stays until the new one is complete.
bool writeWholeFile(std::string_view folder, std::string_view name, const char* bytes, size_t count);

// Whether anything matches the path; its last part may hold the wild cards * and ?.
bool fileExists(std::string_view path);
bool deleteFile(std::string_view path);

// Adds the lower-cased name of every entry of the folder that matches the pattern (wild cards,
// compared without regard to case) and contains the pattern without its first character
// ("*.tesk": ".tesk"). Answers whether the list is non-empty.
bool listFiles(std::string_view folder, std::string_view pattern, std::vector<std::string>& names);

enum class Recurse { No, Yes };
enum class RemoveFolder { No, Yes };
// Deletes every plain file (or link) of the folder that matches the pattern ("*.*" matches every
// name); names starting with "." are skipped. With recursion, sub-folders are handled the same
// way and removed; links to folders are deleted, never followed. Answers true.
bool deleteFiles(std::string_view folder, std::string_view pattern = "*.*", Recurse = Recurse::No,
    RemoveFolder = RemoveFolder::No);

bool folderExists(std::string_view path);
// Creates every missing folder along the path, then the path itself; answers whether the path
// is then a folder that can be entered. Paths shorter than 4 characters fail.
bool createFolders(std::string_view path);
// Removes an empty folder.
bool removeFolder(std::string_view path);

// Copies a file, replacing a destination of the same name. When source and destination are
// the same file, the copy is made beside it under a free name ("news (2).tesk").
bool copyFile(std::string_view source, std::string_view destination);

struct FullPath
{
    bool valid { false };
    std::string folder; // ends with "/"
    std::string file;
};
// The absolute, lexically normalised form of the path ("." and ".." resolved, the current
// folder prefixed to a relative path), split into folder and file part.
FullPath fullPath(std::string_view path);

// Wild-card match of a whole name: * any run, ? any one byte; ASCII letters compare without
// regard to case.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// Writes a desktop entry at the shortcut path that starts the target with the arguments
// (already in desktop-entry syntax, e.g. "/LOAD %f"); the entry is named after the file.
bool createShortcut(std::string_view target, std::string_view arguments, std::string_view shortcutPath);
