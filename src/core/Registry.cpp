/*
 * Maps registry paths onto folders and files under the user's config folder. registryKeyFolder()
 * checks each part of a path and builds the key's folder, and valueFile() adds the value's file
 * name. Reads and writes go through that file, and registryDeleteTree() removes a whole key
 * folder. A value's file holds its bytes, with a terminating zero added for text values.
 */
#include "core/Registry.h"

#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/SystemFolders.h"
#include "text/TextBuffer.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

bool isSafeName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

bool isRootName(std::string_view name)
{
    return name == "HKEY_CURRENT_USER" || name == "HKEY_LOCAL_MACHINE" || name == "HKEY_CLASSES_ROOT";
}

std::optional<std::string> valueFile(std::string_view path, std::string_view valueName)
{
    // "@" names the default value's file, so a value literally called "@" would collide with it
    // and is refused; an empty name means the default value.
    if (valueName == "@" || (!valueName.empty() && !isSafeName(valueName)))
        return std::nullopt;
    std::optional<std::string> folder = registryKeyFolder(path);
    if (!folder)
        return std::nullopt;
    *folder += '/';
    *folder += valueName.empty() ? std::string_view("@") : valueName;
    return folder;
}

}

std::string registryFolder()
{
    return userConfigFolder() + "/nimbrel/registry";
}

std::optional<std::string> registryKeyFolder(std::string_view path)
{
    std::string folder = registryFolder();
    bool first = true;
    while (true) {
        size_t separator = path.find('\\');
        std::string_view part = path.substr(0, separator);
        // The first part must be a root name, every later one a safe name.
        // "HKEY_CURRENT_USER\Software\Tools" gives <store>/HKEY_CURRENT_USER/Software/Tools; an
        // empty path, a trailing "\" or "\\" gives an empty part and none.
        if (first ? !isRootName(part) : !isSafeName(part))
            return std::nullopt;
        folder += '/';
        folder += part;
        first = false;
        if (separator == std::string_view::npos)
            break;
        path.remove_prefix(separator + 1);
    }
    return folder;
}

std::optional<std::string> registryRead(std::string_view path, std::string_view valueName)
{
    std::optional<std::string> file = valueFile(path, valueName);
    TextBuffer bytes;
    // A file that exists but is empty counts as missing.
    if (!file || !readWholeFile(*file, bytes) || bytes.isEmpty())
        return std::nullopt;
    return bytes.toString();
}

std::optional<std::string> registryReadText(std::string_view path, std::string_view valueName)
{
    std::optional<std::string> bytes = registryRead(path, valueName);
    if (bytes) {
        // "abc\0" reads back as "abc".
        size_t zero = bytes->find('\0');
        if (zero != std::string::npos)
            bytes->resize(zero);
    }
    return bytes;
}

bool registryWrite(
    std::string_view path, std::string_view valueName, std::string_view bytes, RegistryFormat format)
{
    std::optional<std::string> file = valueFile(path, valueName);
    if (!file)
        return false;
    // folder keeps its trailing "/" and name is what follows it, so for <key>/@ name is "@".
    std::string folder = file->substr(0, file->rfind('/') + 1);
    std::string name = file->substr(folder.size());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    std::string content(bytes);
    // A text value is never empty after this, so only an empty raw value takes the next branch.
    if (format == RegistryFormat::Text)
        content.push_back('\0');
    if (content.empty()) {
        // An empty raw value: an empty file, which reads back as missing, as an empty value does.
        AtomicFile created;
        return created.open(*file, 0666) && created.commit();
    }
    return writeWholeFile(folder, name, content.data(), content.size());
}

bool registryDeleteTree(std::string_view path)
{
    std::optional<std::string> folder = registryKeyFolder(path);
    // A path without "\" is a root alone, refused so a whole root cannot be deleted.
    if (!folder || path.find('\\') == std::string_view::npos)
        return false;
    struct stat info
    {
    };
    // lstat does not follow a link, so a key folder that is a link or a plain file is refused.
    if (::lstat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // remove_all removes the deepest entries first and never follows links.
    std::error_code error;
    std::filesystem::remove_all(*folder, error);
    return !error;
}
