#pragma once

#include <string>
#include <string_view>

// Where a Tesk's script stands in its file, so that the engine's line numbers (counted from 1
// in the script text) become lines of the Tesk file.
class ScriptLines
{
public:
    // fileBytes: the Tesk file as read; script: the text the document evaluates; fromFile:
    // whether that text is the file's own script (else it is the default script).
    ScriptLines(std::string fileName, std::string_view fileBytes, std::string_view script, bool fromFile);

    // The file's line on which the script's first line stands; 0 when the script is not the
    // file's or cannot be found in it.
    int firstLine() const { return m_firstLine; }
    // "weather.tesk:12", "weather.tesk (default script, line 3)", or the file name alone for
    // line 0.
    std::string locate(int scriptLine) const;

private:
    std::string m_fileName;
    bool m_fromFile;
    int m_firstLine { 0 };
};
