#include "runner/ScriptLines.h"

#include <algorithm>

namespace {

int lineAt(std::string_view bytes, size_t position)
{
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + position, '\n'));
}

}

ScriptLines::ScriptLines(
    std::string fileName, std::string_view fileBytes, std::string_view script, bool fromFile)
    : m_fileName(std::move(fileName))
    , m_fromFile(fromFile)
{
    if (!fromFile)
        return;
    // The script is kept as it stands in the file (normally one character-data section), so
    // it is found there as it is; a script written with entities is placed at its element.
    size_t position = script.empty() ? std::string_view::npos : fileBytes.find(script);
    if (position == std::string_view::npos) {
        size_t element = fileBytes.find("<teskscript");
        if (element == std::string_view::npos)
            return;
        position = fileBytes.find('>', element);
        if (position == std::string_view::npos)
            return;
        ++position;
        static constexpr std::string_view cdata = "<![CDATA[";
        size_t start = fileBytes.find_first_not_of(" \t\r\n", position);
        if (start != std::string_view::npos && fileBytes.substr(start, cdata.size()) == cdata)
            position = start + cdata.size();
    }
    m_firstLine = lineAt(fileBytes, position);
}

std::string ScriptLines::locate(int scriptLine) const
{
    if (scriptLine <= 0)
        return m_fileName;
    if (!m_fromFile)
        return m_fileName + " (default script, line " + std::to_string(scriptLine) + ")";
    if (m_firstLine == 0)
        return m_fileName + " (script line " + std::to_string(scriptLine) + ")";
    return m_fileName + ":" + std::to_string(m_firstLine + scriptLine - 1);
}
