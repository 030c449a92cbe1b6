#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The character encoding of a markup document, decided the way XML readers decide it: a
// byte-order mark first (or, without one, the zero bytes that UTF-16 and UTF-32 put around
// "<"), then the encoding its XML declaration names, then the charset its server named, else
// UTF-8. A name that no converter knows counts as not named.
struct DocumentEncoding
{
    enum class Source { ByteOrder, Declaration, Server, Default };

    // An encoding name as Utf8Converter takes it: "UTF-8", "UTF-16LE", "WINDOWS-1252", ...
    std::string name { "UTF-8" };
    // Bytes of the byte-order mark that starts the document (not part of its text).
    size_t byteOrderMark { 0 };
    Source source { Source::Default };
};

// serverCharset: the charset parameter of the response's Content-Type, empty when none.
DocumentEncoding documentEncoding(std::string_view bytes, std::string_view serverCharset);

// The encoding name for a charset label as documents and servers write it ("latin1",
// "Shift_JIS", " utf-8 "): upper-cased, with the labels browsers read as windows-1252 mapped to
// it; empty for a label that is not a plain encoding name.
std::string encodingForLabel(std::string_view label);
