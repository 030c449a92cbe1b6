/*
 * Wraps POSIX file and folder calls behind bool results. Reads go through descriptors owned by
 * UniqueFd. Every write goes through AtomicFile, so a target is replaced whole or not at all.
 * Folder contents come from readFolder and are filtered with matchesWildcard. fullPath normalises
 * paths lexically before copyFile and createShortcut act on them. createShortcut builds a desktop
 * entry as text and stores it with writeWholeFile.
 */
#include "core/Files.h"

#include "core/AtomicFile.h"
#include "core/UniqueFd.h"
#include "text/TextBuffer.h"
#include "text/TextHelpers.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string toPath(std::string_view path)
{
    return std::string(path);
}

bool hasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirCloser>;

// The entries of a folder other than "." and "..".
bool readFolder(const std::string& folder, std::vector<std::string>& names)
{
    // An empty folder means the current one. Names arrive in readdir order, unsorted, and are
    // appended to what names already holds.
    Directory dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.emplace_back(name);
    }
    return true;
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // "a" and "b" give "a/b", "a/" and "b" give "a/b", "" and "b" give "b".
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// The mode a file keeps when it is written again; none for a new file.
std::optional<mode_t> modeOfExisting(const std::string& path)
{
    struct stat info
    {
    };
    // Only a regular file counts, with its permission bits, set-id bits and sticky bit (07777). A
    // folder or a missing path gives none, and the new file then keeps 0666 less the umask.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return std::nullopt;
}

}

bool readWholeFile(std::string_view path, TextBuffer& buffer, FileSizeLimit limit)
{
    // O_NONBLOCK keeps a named pipe from blocking the open; only regular files are read.
    UniqueFd fd(::open(toPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return false;
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    long long size = info.st_size;
    // Even without a limit the size must fit in an int, since buffer.reset takes an int.
    long long ceiling = limit == FileSizeLimit::Standard ? maximumFileSize : INT_MAX - 16;
    if (size <= 0 || size > ceiling)
        return false;
    buffer.reset(static_cast<int>(size));
    long long total = 0;
    // Reads loop over short reads. An early end of file or a read error stops the loop, and
    // setLength records only the bytes that arrived.
    while (total < size) {
        ssize_t got = ::read(fd.get(), buffer.data() + total, static_cast<size_t>(size - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    buffer.setLength(static_cast<int>(total));
    return true;
}

bool writeWholeFile(std::string_view folder, std::string_view name, const char* bytes, size_t count)
{
    if (!bytes || count == 0 || name.empty())
        return false;
    std::string path(folder);
    // The two parts are joined with nothing between them, so folder must end with "/": "docs" and
    // "a.txt" would give "docsa.txt".
    path += name;
    AtomicFile file;
    if (!file.open(path, 0666))
        return false;
    // The mode comes from the resolved target, so a file written through a link keeps the linked
    // file's mode.
    std::optional<mode_t> mode = modeOfExisting(file.target());
    return (!mode || file.setMode(*mode)) && file.write(bytes, count) && file.commit();
}

bool fileExists(std::string_view path)
{
    std::string text = toPath(path);
    size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (!hasWildcard(last)) {
        struct stat info
        {
        };
        // lstat does not follow a link, so a dangling link still counts as existing.
        return !text.empty() && ::lstat(text.c_str(), &info) == 0;
    }
    std::vector<std::string> names;
    if (!readFolder(folder, names))
        return false;
    for (const std::string& name : names) {
        if (matchesWildcard(last, name))
            return true;
    }
    return false;
}

bool deleteFile(std::string_view path)
{
    return ::unlink(toPath(path).c_str()) == 0;
}

bool listFiles(std::string_view folder, std::string_view pattern, std::vector<std::string>& names)
{
    std::vector<std::string> entries;
    // A folder that cannot be read adds nothing. The answer also counts entries names held before
    // the call.
    readFolder(std::string(folder), entries);
    // The tail for "*.tesk" is ".tesk"; the containment test runs on the lower-cased name.
    std::string_view tail = pattern.empty() ? pattern : pattern.substr(1);
    for (std::string& entry : entries) {
        if (!matchesWildcard(pattern, entry))
            continue;
        for (char& c : entry)
            c = lowerAscii(c);
        if (entry.find(tail) != std::string::npos)
            names.push_back(std::move(entry));
    }
    return !names.empty();
}

bool deleteFiles(
    std::string_view folder, std::string_view pattern, Recurse recurse, RemoveFolder removeFolderToo)
{
    // "*.*" matches every name, as the pattern has always meant for this program.
    std::string_view effective = pattern == "*.*" ? std::string_view("*") : pattern;
    std::vector<std::string> entries;
    std::string base(folder);
    readFolder(base, entries);
    for (const std::string& name : entries) {
        // Dot names are skipped at every level, so hidden files survive, AtomicFile's ".nimbrel-"
        // temporary files among them.
        if (name.starts_with('.'))
            continue;
        std::string path = joinPath(base, name);
        struct stat info
        {
        };
        // lstat reports a link to a folder as a link, not as S_ISDIR, so such a link is unlinked
        // when it matches and is never followed.
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (recurse == Recurse::Yes)
                deleteFiles(path, pattern, Recurse::Yes, RemoveFolder::Yes);
            continue;
        }
        if (matchesWildcard(effective, name))
            ::unlink(path.c_str());
    }
    if (removeFolderToo == RemoveFolder::Yes)
        ::rmdir(base.c_str());
    return true;
}

bool folderExists(std::string_view path)
{
    std::string text = toPath(path);
    struct stat info
    {
    };
    // X_OK requires that the folder can be entered, not only that it exists.
    return !text.empty() && ::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && ::access(text.c_str(), X_OK) == 0;
}

bool createFolders(std::string_view path)
{
    if (path.size() < 4)
        return false;
    std::string text = toPath(path);
    // The search starts at index 1, so the leading "/" gives no empty prefix. For "/a/b/c", mkdir
    // runs on "/a" and "/a/b", then on the full path. Errors such as EEXIST are ignored, and
    // folderExists decides the answer.
    for (size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1)) {
        std::string prefix = text.substr(0, slash);
        // A prefix that ends in "/" comes from a doubled slash and is skipped.
        if (!prefix.empty() && prefix.back() != '/')
            ::mkdir(prefix.c_str(), 0777);
    }
    ::mkdir(text.c_str(), 0777);
    return folderExists(text);
}

bool removeFolder(std::string_view path)
{
    return ::rmdir(toPath(path).c_str()) == 0;
}

bool copyFile(std::string_view source, std::string_view destination)
{
    FullPath from = fullPath(source);
    FullPath to = fullPath(destination);
    if (!from.valid || !to.valid || from.file.empty() || to.file.empty())
        return false;
    std::string sourcePath = from.folder + from.file;
    std::string destinationPath = to.folder + to.file;

    // O_NONBLOCK keeps a named pipe from blocking the open; the fstat check then refuses anything
    // that is not a regular file.
    UniqueFd in(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat sourceInfo
    {
    };
    if (!in || ::fstat(in.get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode))
        return false;

    struct stat destinationInfo
    {
    };
    // Equal paths count as the same file, and so do equal device and inode numbers, so a hard link
    // to the source or a link to it is caught too.
    bool sameFile = sourcePath == destinationPath
        || (::stat(destinationPath.c_str(), &destinationInfo) == 0
            && destinationInfo.st_dev == sourceInfo.st_dev && destinationInfo.st_ino == sourceInfo.st_ino);
    if (sameFile) {
        // Rename on collision: the first free "name (n).ext" beside the file.
        size_t dot = to.file.rfind('.');
        // "news.tesk" gives stem "news" and extension ".tesk", so the candidates are "news
        // (2).tesk", then "news (3).tesk". For ".profile" the dot is at 0, so the whole name stays
        // the stem: ".profile (2)". Past n = 9999 the copy fails.
        std::string stem = dot == std::string::npos || dot == 0 ? to.file : to.file.substr(0, dot);
        std::string extension = dot == std::string::npos || dot == 0 ? std::string() : to.file.substr(dot);
        for (int n = 2;; ++n) {
            if (n > 9999)
                return false;
            std::string candidate = to.folder + stem + " (" + std::to_string(n) + ")" + extension;
            struct stat info
            {
            };
            if (::lstat(candidate.c_str(), &info) != 0) {
                destinationPath = candidate;
                break;
            }
        }
    }

    AtomicFile file;
    // setMode applies the source's permission bits exactly, without the umask; set-id and sticky
    // bits are dropped by the 0777 mask.
    if (!file.open(destinationPath, 0666) || !file.setMode(sourceInfo.st_mode & 0777))
        return false;
    std::string chunk(65536, '\0');
    for (;;) {
        ssize_t got = ::read(in.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!file.write(chunk.data(), static_cast<size_t>(got)))
            return false;
    }
    return file.commit();
}

FullPath fullPath(std::string_view path)
{
    FullPath result;
    if (path.empty())
        return result;
    std::string absolute;
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return result;
        absolute = cwd;
        absolute += '/';
    }
    absolute += path;

    // The parts are views into absolute, which outlives them.
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root stays at the root: "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // A trailing "/", "/." or "/.." marks the last part as a folder. "/a/b/" gives folder "/a/b/"
    // and no file; "/a/b" gives folder "/a/" and file "b".
    bool endsAsFolder = absolute.back() == '/' || absolute.ends_with("/.") || absolute.ends_with("/..");
    result.folder = "/";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 == parts.size() && !endsAsFolder) {
            result.file = parts[i];
            break;
        }
        result.folder += parts[i];
        result.folder += '/';
    }
    result.valid = true;
    return result;
}

bool matchesWildcard(std::string_view pattern, std::string_view name)
{
    // Iterative match with one back-tracking point for the last star seen.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

// Quotes one argument of a desktop entry's Exec key.
std::string quoteExecArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        // Inside the double quotes of an Exec argument these four characters take a backslash.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Escapes a value of a desktop entry's string key.
std::string escapeValue(std::string_view value)
{
    std::string escaped;
    for (char c : value) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

}

bool createShortcut(std::string_view target, std::string_view arguments, std::string_view shortcutPath)
{
    FullPath where = fullPath(shortcutPath);
    if (!where.valid || where.file.empty() || target.empty())
        return false;
    std::string name = where.file;
    // "Nimbrel.desktop" gives the entry's Name "Nimbrel".
    if (name.ends_with(".desktop"))
        name.resize(name.size() - 8);
    // The Exec quoting is applied first and escapeValue second, so a backslash in the target
    // becomes four in the file.
    std::string exec = escapeValue(quoteExecArgument(target));
    if (!arguments.empty()) {
        exec += ' ';
        // The arguments are only escaped, never quoted, so field codes such as %f keep their
        // meaning.
        exec += escapeValue(arguments);
    }
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + escapeValue(name) + "\nExec=" + exec
        + "\nTerminal=false\n";
    // where.folder ends with "/", which writeWholeFile's plain join needs.
    return writeWholeFile(where.folder, where.file, entry.data(), entry.size());
}
