/*
 * Checks how documentEncoding picks an encoding from a document's first bytes and the server's
 * charset, and how encodingForLabel turns a label into a name. The table shows the order of
 * precedence. First comes a byte order mark, or the zero-byte pattern of UTF-16 text. Next is an
 * XML declaration at the very start, then the server's charset, then UTF-8 by default. A candidate
 * is skipped to the next if it is unknown, is a path, carries an option suffix, or names a wide
 * encoding for single-byte text.
 */
#include "text/DocumentEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Source = DocumentEncoding::Source;

struct EncodingCase
{
    const char* name;
    std::string bytes;
    const char* serverCharset;
    const char* encoding;
    // How many mark bytes the caller must skip: 3 for UTF-8, 2 for UTF-16, 4 for UTF-32, and 0
    // when there is no mark.
    size_t byteOrderMark;
    Source source;
};

// Lets GoogleTest print a failing case by its name instead of dumping the raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Keeps embedded zero bytes, which converting a plain string literal to std::string would cut off
// at the first zero.
std::string bytes(const char* text, size_t size)
{
    return std::string(text, size);
}

class DocumentEncodingTable : public testing::TestWithParam<EncodingCase>
{
};

TEST_P(DocumentEncodingTable, DecidesTheEncoding)
{
    const EncodingCase& c = GetParam();
    const DocumentEncoding encoding = documentEncoding(c.bytes, c.serverCharset);
    EXPECT_EQ(encoding.name, c.encoding);
    EXPECT_EQ(encoding.byteOrderMark, c.byteOrderMark);
    EXPECT_EQ(encoding.source, c.source);
}

const EncodingCase encodingCases[] = {
    { "NothingSaidIsUtf8", "<rss/>", "", "UTF-8", 0, Source::Default },
    { "Utf8ByteOrderMark", "\xEF\xBB\xBF<rss/>", "ISO-8859-1", "UTF-8", 3, Source::ByteOrder },
    { "Utf16LeByteOrderMark", bytes("\xFF\xFE<\0r\0", 6), "", "UTF-16LE", 2, Source::ByteOrder },
    { "Utf16BeByteOrderMark", bytes("\xFE\xFF\0<\0r", 6), "", "UTF-16BE", 2, Source::ByteOrder },
    { "Utf32LeByteOrderMark", bytes("\xFF\xFE\0\0<\0\0\0", 8), "", "UTF-32LE", 4, Source::ByteOrder },
    { "Utf16LeWithoutMark", bytes("<\0?\0x\0m\0l\0", 10), "", "UTF-16LE", 0, Source::ByteOrder },
    { "Utf16BeWithoutMark", bytes("\0<\0r\0s\0s", 9), "", "UTF-16BE", 0, Source::ByteOrder },
    { "MarkBeatsTheDeclaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"KOI8-R\"?><rss/>", "", "UTF-8",
        3, Source::ByteOrder },
    { "Declaration", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><rss/>", "", "KOI8-R", 0,
        Source::Declaration },
    { "DeclarationInSingleQuotesAfterBlanks", "\r\n <?xml version='1.0' encoding = 'euc-kr' ?><rss/>", "",
        "EUC-KR", 0, Source::Declaration },
    { "DeclarationBeatsTheServer", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss/>", "ISO-8859-1",
        "SHIFT_JIS", 0, Source::Declaration },
    { "ServerWhenTheDocumentSaysNothing", "<?xml version=\"1.0\"?><rss/>", "koi8-r", "KOI8-R", 0,
        Source::Server },
    { "Latin1IsReadAsWindows1252", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "", "WINDOWS-1252", 0,
        Source::Declaration },
    { "UnknownDeclarationFallsToTheServer", "<?xml version=\"1.0\" encoding=\"x-no-such-thing\"?>", "KOI8-R",
        "KOI8-R", 0, Source::Server },
    { "UnknownEverywhereIsUtf8", "<?xml version=\"1.0\" encoding=\"x-no-such-thing\"?>", "bogus", "UTF-8", 0,
        Source::Default },
    { "OptionSuffixesAreNotNames", "<?xml version=\"1.0\" encoding=\"UTF-8//IGNORE\"?>", "", "UTF-8", 0,
        Source::Default },
    { "PathsAreNotNames", "<?xml version=\"1.0\" encoding=\"../../tmp/x\"?>", "", "UTF-8", 0,
        Source::Default },
    { "WideDeclarationInSingleBytesIsWrong", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss/>", "", "UTF-8",
        0, Source::Default },
    { "WideServerCharsetForSingleBytesIsWrong", "<rss/>", "utf-16", "UTF-8", 0, Source::Default },
    { "DeclarationNotAtTheStartIsNone", "<rss><?xml version=\"1.0\" encoding=\"KOI8-R\"?></rss>", "", "UTF-8",
        0, Source::Default },
};

// Each test is named after the case's name field, so names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentEncodingTable, testing::ValuesIn(encodingCases),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// Labels are trimmed of blanks and quotes and mapped to an upper-case name, with ASCII and Latin-1
// labels becoming WINDOWS-1252. Empty labels, labels containing a blank and 41-character labels
// give an empty name.
TEST(DocumentEncoding, LabelsBecomeEncodingNames)
{
    EXPECT_EQ(encodingForLabel(" \"utf8\" "), "UTF-8");
    EXPECT_EQ(encodingForLabel("latin1"), "WINDOWS-1252");
    EXPECT_EQ(encodingForLabel("us-ascii"), "WINDOWS-1252");
    EXPECT_EQ(encodingForLabel("Shift_JIS"), "SHIFT_JIS");
    EXPECT_EQ(encodingForLabel(""), "");
    EXPECT_EQ(encodingForLabel("a b"), "");
    EXPECT_EQ(encodingForLabel(std::string(41, 'A')), "");
}

}
