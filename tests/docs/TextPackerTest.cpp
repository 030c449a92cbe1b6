/*
 * Tests TextPacker's pack and unpack round trip, both alone and with a dictionary, along with its
 * refusals. It also tests packAddress, which keeps only what an address does not share with the
 * dictionary's first line. Packed forms must be at least an eighth smaller than their input.
 * unpack must reject damaged, cut or mismatched input and leave its output empty. A second thread,
 * and repeated dictionary changes, check that state kept per thread never alters the packed form.
 */
#include "docs/TextPacker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Seventy bytes, repeated six times by description() into 420 bytes of highly repetitive text.
const std::string Sentence = "The council met at the harbour station to report on the winter storm. ";

std::string description()
{
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += Sentence;
    return text;
}

TEST(TextPacker, UnpacksWhatItPackedOnEveryThread)
{
    const std::string text = description();
    std::string packed;
    ASSERT_TRUE(TextPacker::pack(text, packed));
    // For the 420-byte description the limit is 420 - 52 = 368 bytes, a saving of at least an
    // eighth.
    EXPECT_LE(packed.size(), text.size() - text.size() / 8);
    std::string unpacked;
    ASSERT_TRUE(TextPacker::unpack(packed, unpacked));
    EXPECT_EQ(unpacked, text);
    // A thread of its own has streams of its own; the packed form is the same everywhere.
    std::string other;
    bool unpackedThere = false;
    std::thread([&] { unpackedThere = TextPacker::unpack(packed, other); }).join();
    EXPECT_TRUE(unpackedThere);
    EXPECT_EQ(other, text);
}

TEST(TextPacker, RefusesTextsItCannotShrink)
{
    std::string packed;
    // One byte below minimumSize is refused even though a run of one letter is as repetitive as
    // text gets.
    EXPECT_FALSE(TextPacker::pack(std::string(TextPacker::minimumSize - 1, 'a'), packed));
    std::string unique;
    // 167 is odd, so i * 167 modulo 256 gives each of the 256 byte values exactly once. No byte
    // repeats, so there is nothing to shrink.
    for (int i = 0; i < 256; ++i)
        unique += static_cast<char>((i * 167) & 0xff);
    EXPECT_FALSE(TextPacker::pack(unique, packed));
}

TEST(TextPacker, ADictionaryOfTheSameWordsPacksSmallerAndIsNeededToUnpack)
{
    const std::string text = description();
    // Shares most words of Sentence but not all of them, so the dictionary helps without being the
    // text itself.
    const std::string dictionary
        = "The council met at the museum to report on the winter storm and the harbour. ";
    std::string alone;
    std::string withDictionary;
    ASSERT_TRUE(TextPacker::pack(text, alone));
    ASSERT_TRUE(TextPacker::pack(text, withDictionary, dictionary));
    EXPECT_LT(withDictionary.size(), alone.size());
    std::string unpacked;
    ASSERT_TRUE(TextPacker::unpack(withDictionary, unpacked, dictionary));
    EXPECT_EQ(unpacked, text);
    // Without the dictionary, unpack must fail rather than produce wrong text.
    EXPECT_FALSE(TextPacker::unpack(withDictionary, unpacked)) << "refers to words before its start";
}

// A thread keeps its stream primed with the last dictionary: texts packed with dictionaries in
// turn each get their own, the same packed form every time.
TEST(TextPacker, DictionariesInTurnEachPackWithTheirOwn)
{
    const std::string text = description();
    // The third dictionary is empty, which checks that going back to no dictionary does not keep
    // the previous one in use.
    const std::string dictionaries[] = { "The council met at the museum to report on the winter storm. ",
        "The harbour station report on the winter storm came from the council. ", "" };
    std::string first[3];
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            std::string packed;
            ASSERT_TRUE(TextPacker::pack(text, packed, dictionaries[i]));
            // Round 0 records each form. Round 1 packs again after the other dictionaries have
            // been used, so a form that depended on what the thread used last would differ.
            if (round == 0)
                first[i] = packed;
            EXPECT_EQ(packed, first[i]) << i;
            std::string unpacked;
            ASSERT_TRUE(TextPacker::unpack(packed, unpacked, dictionaries[i]));
            EXPECT_EQ(unpacked, text);
        }
    }
    // Different dictionaries give different forms, which shows that each one was actually used.
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
}

// A case name for the generated test, and a function returning a damaged copy of a valid packed
// form.
struct DamageCase
{
    const char* name;
    std::string (*damage)(std::string packed);
};

class DamagedPacking : public testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedPacking, IsRefusedWithNothingUnpacked)
{
    const std::string text = description();
    std::string packed;
    ASSERT_TRUE(TextPacker::pack(text, packed));
    // Starts non-empty so the test can see that a refused unpack clears the output instead of
    // leaving it as it was.
    std::string unpacked = "before";
    EXPECT_FALSE(TextPacker::unpack(GetParam().damage(packed), unpacked));
    EXPECT_EQ(unpacked, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPacking,
    testing::Values(DamageCase { "Empty", [](std::string) { return std::string(); } },
        DamageCase { "CutShort", [](std::string p) { return p.substr(0, p.size() / 2); } },
        DamageCase { "SizeTooLarge",
            [](std::string p) {
                // The case name treats the first byte as the stored size. Moving it up or down by
                // one must make unpack refuse.
                p[0] = static_cast<char>(p[0] + 1);
                return p;
            } },
        DamageCase { "SizeTooSmall",
            [](std::string p) {
                p[0] = static_cast<char>(p[0] - 1);
                return p;
            } },
        DamageCase { "BytesAfterTheEnd", [](std::string p) { return p + "tail"; } }),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}

namespace {

struct AddressCase
{
    const char* name;
    std::string dictionary;
    std::string address;
};

// Lets gtest print a failing AddressCase by its name instead of its raw bytes.
void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << c.name;
}

class PackedAddresses : public testing::TestWithParam<AddressCase>
{
};

// The first line of most dictionaries below. The cases' addresses differ from it at the end, in
// the middle, at the start, or not at all.
const std::string FirstArticle = "http://news.example.invalid/articles/2024/12/0001-storm.html?ref=feed";

}

// An address packs to what it does not share with the dictionary's first line, and unpacks with
// that dictionary to exactly what it was.
TEST_P(PackedAddresses, KeepOnlyWhatDiffersFromTheFirstLineAndReadBackExactly)
{
    const AddressCase& c = GetParam();
    std::string packed;
    ASSERT_TRUE(TextPacker::packAddress(c.address, packed, c.dictionary));
    // The same saving of an eighth as for plain text, measured on the address's own length.
    EXPECT_LE(packed.size(), c.address.size() - c.address.size() / 8);
    std::string unpacked = "before";
    ASSERT_TRUE(TextPacker::unpack(packed, unpacked, c.dictionary));
    EXPECT_EQ(unpacked, c.address);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackedAddresses,
    testing::Values(AddressCase { "SameStartAndEnd", FirstArticle + "\n" + Sentence,
                        "http://news.example.invalid/articles/2024/12/0042-storm.html?ref=feed" },
        AddressCase { "SameStartOnly", FirstArticle + "\n" + Sentence,
            "http://news.example.invalid/articles/2024/12/0042-flood" },
        AddressCase { "SameEndOnly", FirstArticle, "https://mirror.example.invalid/2024/12/0001-storm.html?ref=feed" },
        AddressCase { "TheFirstLineItself", FirstArticle + "\n" + Sentence, FirstArticle },
        AddressCase { "LongerThanTheFirstLine", FirstArticle + "\n", FirstArticle + "&page=2" },
        AddressCase { "ShorterThanTheFirstLine", FirstArticle + "\n", FirstArticle.substr(0, 50) },
        // The start and the end the address shares overlap in the first line: taken once.
        AddressCase { "RepeatedBytes", std::string(40, 'a'), std::string(60, 'a') },
        AddressCase { "ZeroBytesAndLineFeedsInside", FirstArticle + "\nmore",
            std::string("http://news.example.invalid/\0\n\r/0001-storm.html?ref=feed", 56) }),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(TextPacker, AnAddressThatSharesTooLittleOrHasNoFirstLineIsRefused)
{
    std::string packed;
    // Refused cases: no first line at all, then an empty first line even though the article
    // follows it, then an address sharing too little, then one shorter than
    // minimumSizeWithDictionary.
    EXPECT_FALSE(TextPacker::packAddress(FirstArticle, packed, ""));
    EXPECT_FALSE(TextPacker::packAddress(FirstArticle, packed, "\n" + FirstArticle)) << "empty first line";
    EXPECT_FALSE(TextPacker::packAddress("ftp://elsewhere.invalid/files/list.txt", packed, FirstArticle));
    EXPECT_FALSE(TextPacker::packAddress(
        FirstArticle.substr(0, TextPacker::minimumSizeWithDictionary - 1), packed, FirstArticle));
}

TEST(TextPacker, APackedAddressIsReadWithTheDictionaryItWasPackedWith)
{
    // Differs from FirstArticle only in the article number, so the packed form leans on both the
    // shared start and the shared end.
    const std::string address = "http://news.example.invalid/articles/2024/12/0042-storm.html?ref=feed";
    std::string packed;
    ASSERT_TRUE(TextPacker::packAddress(address, packed, FirstArticle));
    std::string unpacked;
    // A dictionary too short for the shared start and end is refused, not read past.
    EXPECT_FALSE(TextPacker::unpack(packed, unpacked, "http://news"));
    EXPECT_EQ(unpacked, "");
    // With no dictionary at all, the shared start and end have nothing to be read from.
    EXPECT_FALSE(TextPacker::unpack(packed, unpacked));
    // Cut inside its sizes.
    EXPECT_FALSE(TextPacker::unpack(packed.substr(0, 1), unpacked, FirstArticle));
    EXPECT_FALSE(TextPacker::unpack(packed.substr(0, 2), unpacked, FirstArticle));
    // Both cut forms also leave the output empty.
    EXPECT_EQ(unpacked, "");
}
