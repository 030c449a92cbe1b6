/*
 * Converts UTF-8 to QString, taking a fast Latin-1 path when every byte is ASCII.
 */
#include "gfx/QtText.h"

#include <QString>

#include <algorithm>

#include "text/Utf8Decoder.h"

QString toQString(std::string_view utf8)
{
    const auto size = static_cast<qsizetype>(utf8.size());
    if (std::all_of(
            utf8.begin(), utf8.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return QString::fromLatin1(utf8.data(), size);
    // One UTF-16 unit per input byte; the decoder's count of written units trims it.
    QString text(size, Qt::Uninitialized);
    size_t written = decodeUtf8OrLatin1(utf8, reinterpret_cast<char16_t*>(text.data()));
    text.truncate(static_cast<qsizetype>(written));
    return text;
}
