#pragma once

#include <memory>
#include <string>
#include <string_view>

// Converts text from one encoding into UTF-8 with glibc's iconv. Nothing is ever lost for a
// byte that does not convert: each undecodable unit (a byte; two for UTF-16, four for UTF-32)
// becomes U+FFFD, and so does a sequence cut short at the end.
class Utf8Converter
{
public:
    // encoding: an iconv name such as "WINDOWS-1252", "SHIFT_JIS" or "UTF-16LE".
    explicit Utf8Converter(std::string_view encoding);
    ~Utf8Converter();
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;

    // False when iconv does not know the encoding; convert then appends nothing.
    bool isValid() const;
    // Appends the UTF-8 text of bytes to out.
    void convert(std::string_view bytes, std::string& out);

    // Whether iconv can convert from the encoding.
    static bool knows(std::string_view encoding);

    // bytes in UTF-8: bytes themselves when they are UTF-8 already, else a view of storage,
    // which receives the converted (or, for broken UTF-8, the repaired) text. An encoding iconv
    // does not know is read as UTF-8.
    static std::string_view toUtf8(std::string_view bytes, std::string_view encoding, std::string& storage);

private:
    struct Closer
    {
        void operator()(void* handle) const;
    };
    // What each byte of a single-byte encoding becomes: iconv goes one character at a time,
    // a table goes many times faster.
    struct ByteTable
    {
        unsigned char length[256];
        char bytes[256][4];
        size_t longest { 0 };
    };

    void makeByteTable();

    std::unique_ptr<void, Closer> m_handle;
    std::unique_ptr<ByteTable> m_table;
    size_t m_unit { 1 };
};

// Whether bytes are well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);
// Appends bytes to out with every ill-formed sequence replaced by U+FFFD (one per maximal
// subpart, as the Unicode standard recommends).
void appendRepairedUtf8(std::string_view bytes, std::string& out);
