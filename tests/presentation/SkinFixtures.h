#pragma once

#include "gfx/Colour.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <string>
#include <string_view>

// The bytes of a PNG picture of one colour.
inline std::string pngBytes(Colour colour, int width = 20, int height = 5)
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(QColor(colour.red, colour.green, colour.blue));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A skin file with a title, the grab tiles' addresses (none left out) and a basetop colour
// per set; further elements may be added to the fresh set.
inline std::string skinText(std::string_view title, std::string_view freshGrabTile,
    std::string_view freshBaseTop = "10.120.60", std::string_view freshExtra = "",
    std::string_view staleGrabTile = "")
{
    std::string text = "<skin>\r\n\t<skinidentity><title>" + std::string(title)
        + "</title><version>2</version></skinidentity>\r\n\t<fresh>";
    if (!freshGrabTile.empty())
        text += "<grabtile>" + std::string(freshGrabTile) + "</grabtile>";
    text += "<basetop>" + std::string(freshBaseTop) + "</basetop>" + std::string(freshExtra) + "</fresh>\r\n";
    text += "\t<stale>";
    if (!staleGrabTile.empty())
        text += "<grabtile>" + std::string(staleGrabTile) + "</grabtile>";
    text += "<basetop>90.90.90</basetop></stale>\r\n\t<owner><name>x</name></owner>\r\n</skin>\r\n";
    return text;
}

// A program folder with its "skins" folder.
class ProgramFolder
{
public:
    ProgramFolder() { std::filesystem::create_directories(skins()); }

    const std::string& path() const { return m_folder.path(); }
    std::string skins() const { return m_folder.path() + "/skins"; }
    std::string file(std::string_view name) const { return m_folder.file(name); }
    void write(std::string_view name, std::string_view bytes) const
    {
        const std::filesystem::path target(m_folder.file(name));
        std::filesystem::create_directories(target.parent_path());
        writeFile(target.string(), bytes);
    }

private:
    TemporaryFolder m_folder;
};
