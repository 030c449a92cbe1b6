/*
 * Keeps this process's arguments, and the text formed from them, in file-level state that
 * setCommandLine fills. The lookups before that call see nothing. commandLineHasSwitch compares
 * the raw arguments, not the formed text. importSource picks a path out of such a text by three
 * textual forms tried in turn. importTeskFile normalises that path and copies the file into the
 * root folder's "mytesks" folder.
 */
#include "core/CommandLine.h"

#include "core/Files.h"
#include "core/SystemFolders.h"

namespace {

std::string s_commandLineText;
std::vector<std::string> s_arguments;

bool isSwitch(std::string_view argument)
{
    // "/LOAD" passes; "/" alone, "/load" and "/home" fail, since every byte after the slash must
    // be a capital ASCII letter.
    if (argument.size() < 2 || argument.front() != '/')
        return false;
    for (char c : argument.substr(1)) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

}

std::string formCommandLineText(std::string_view programPath, const std::vector<std::string>& arguments)
{
    std::string text(programPath);
    for (const std::string& argument : arguments) {
        text += ' ';
        if (isSwitch(argument)) {
            text += argument;
        } else {
            text += '"';
            text += argument;
            text += '"';
        }
    }
    return text;
}

void setCommandLine(int argc, char** argv)
{
    s_arguments.clear();
    for (int i = 1; i < argc; ++i)
        s_arguments.emplace_back(argv[i]);
    std::optional<std::string> program = ownExecutablePath();
    // With no readable executable path and argc 0, the text starts with an empty program path.
    s_commandLineText = formCommandLineText(program ? *program : (argc > 0 ? argv[0] : ""), s_arguments);
}

const std::string& commandLineText()
{
    return s_commandLineText;
}

bool commandLineHasSwitch(std::string_view name)
{
    for (const std::string& argument : s_arguments) {
        if (argument == name)
            return true;
    }
    return false;
}

std::optional<std::string> importSource(std::string_view text)
{
    std::string_view source;
    bool found = false;
    // Form 1: "/LOAD", a blank and the quoted path. "/LOAD" must start an argument here, since
    // on this platform it could also be part of a path.
    size_t p = text.find(" /LOAD");
    // The search includes the blank, and ++p then steps onto the slash itself.
    if (p != std::string_view::npos)
        ++p;
    else if (text.starts_with("/LOAD"))
        p = 0;
    // For "nimbrel /LOAD \"/a/b.tesk\"", p is 8; p + 7 is 15, the first byte after the opening
    // quote, and the length leaves out the last byte, the closing quote, which gives /a/b.tesk.
    // More than eleven bytes must follow p.
    if (p != std::string_view::npos && p + 11 < text.size()) {
        source = text.substr(p + 7, text.size() - 1 - (p + 7));
        found = true;
    }
    // Form 2: the text between the last two double quotes, the first of them past position 10.
    if (!found && text.size() >= 2) {
        size_t e = text.rfind('"');
        if (e != std::string_view::npos && e >= 1) {
            size_t s = text.rfind('"', e - 1);
            // A quote at position 10 or earlier is never taken as the opening quote, so quotes
            // near the start of the text do not count.
            if (s != std::string_view::npos && s > 10) {
                source = text.substr(s + 1, e - s - 1);
                found = true;
            }
        }
    }
    // Form 3: everything after the program's name and a blank.
    if (!found) {
        std::string marker = std::string(programName) + " ";
        size_t at = text.find(marker);
        if (at != std::string_view::npos) {
            source = text.substr(at + marker.size());
            found = true;
        }
    }
    // Any form that found fewer than 5 bytes counts as no source at all.
    if (!found || source.size() < 5)
        return std::nullopt;
    return std::string(source);
}

bool importTeskFile(std::string_view commandLine, std::string_view rootFolder)
{
    std::optional<std::string> source = importSource(commandLine);
    if (!source)
        return false;
    // fullPath makes a relative source absolute against the current folder; from.folder ends with
    // "/", so the two parts join directly.
    FullPath from = fullPath(*source);
    if (!from.valid || from.file.empty())
        return false;
    std::string destination(rootFolder);
    destination += "/mytesks/";
    destination += from.file;
    return copyFile(from.folder + from.file, destination);
}
