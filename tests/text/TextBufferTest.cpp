/*
 * Exercises TextBuffer, a growable byte buffer whose owned storage keeps two zero bytes after the
 * content. Capacity counts those two bytes, so TextBuffer(n) holds n bytes of text. The tests pin
 * down the growth rules (append grows by exactly what is missing, push by ten), how range
 * operations clamp or empty on odd bounds, and the -1 answers of searches. They also cover
 * adopting owned or borrowed text, and check that copies, moves and multi-megabyte buffers behave
 * the same.
 */
#include "text/TextBuffer.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Both bytes after the content must be zero (for an owned buffer).
void expectTerminated(const TextBuffer& buffer)
{
    // ASSERT stops only this helper when the two bytes would lie outside the storage, so they are
    // never read out of range.
    ASSERT_GE(buffer.capacity(), buffer.length() + 2);
    EXPECT_EQ(buffer.data()[buffer.length()], 0);
    EXPECT_EQ(buffer.data()[buffer.length() + 1], 0);
}

TextBuffer filled(std::string_view text, int capacityBeyond = 0)
{
    // Capacity is the text length plus capacityBeyond plus the two zeros, so by default the buffer
    // is exactly full.
    TextBuffer buffer(static_cast<int>(text.size()) + capacityBeyond);
    buffer.assign(text);
    return buffer;
}

}

TEST(TextBuffer, ConstructionReservesTwoBytesForTheZeros)
{
    TextBuffer buffer(10);
    EXPECT_EQ(buffer.capacity(), 12);
    EXPECT_EQ(buffer.length(), 0);
    expectTerminated(buffer);
    // reset drops the capacity to 5 from 12, so it sets the size anew rather than only growing.
    buffer.reset(3);
    EXPECT_EQ(buffer.capacity(), 5);
    expectTerminated(buffer);
}

TEST(TextBuffer, AssignCopiesAndEmptiesOnNullOrEmpty)
{
    TextBuffer buffer;
    buffer.assign("hello");
    EXPECT_EQ(buffer.view(), "hello");
    expectTerminated(buffer);
    // A null pointer counts as empty text.
    buffer.assign(static_cast<const char*>(nullptr));
    EXPECT_EQ(buffer.view(), "");
    buffer.assign("x");
    buffer.assign("");
    EXPECT_TRUE(buffer.isEmpty());
    expectTerminated(buffer);
}

TEST(TextBuffer, AssignRangeCopiesOrEmpties)
{
    struct Case
    {
        int from;
        int to;
        std::string_view expected;
    };
    const Case cases[] = {
        { 1, 4, "bcd" }, { 0, 6, "abcdef" }, { 3, 3, "" }, // empty range
        { 4, 2, "" }, // reversed range
        { 4, 99, "ef" }, // clamped to the text
    };
    for (const auto& c : cases) {
        TextBuffer buffer;
        // The old content is replaced in every case, even when the range yields nothing.
        buffer.assign("previous");
        buffer.assignRange("abcdef", c.from, c.to);
        EXPECT_EQ(buffer.view(), c.expected) << c.from << ".." << c.to;
        expectTerminated(buffer);
    }
}

// Unlike assignRange, which clamps 4..99 to the text, assignSub empties when the range is
// reversed, negative or runs past the source's length.
TEST(TextBuffer, AssignSubCopiesOnlyARangeInsideTheOtherBuffer)
{
    struct Case
    {
        int from;
        int to;
        std::string_view expected;
    };
    const Case cases[] = {
        { 0, 3, "abc" },
        { 1, 5, "bcde" },
        { 4, 6, "" }, // runs past "abcde": empties rather than copy the terminator
        { 3, 2, "" },
        { -1, 2, "" },
    };
    const TextBuffer source = filled("abcde");
    for (const auto& c : cases) {
        TextBuffer buffer;
        buffer.assign("previous");
        buffer.assignSub(source, c.from, c.to);
        EXPECT_EQ(buffer.view(), c.expected) << c.from << ".." << c.to;
        expectTerminated(buffer);
    }
}

TEST(TextBuffer, AppendGrowsByExactlyTheTextLength)
{
    TextBuffer buffer(4);
    buffer.append("ab");
    // TextBuffer(4) has capacity 6, and "ab" plus two zeros needs 4, so nothing grows. "cde" then
    // needs 5 + 2 = 7, and capacity rises by the three bytes to 9.
    EXPECT_EQ(buffer.capacity(), 6); // fits: no growth
    buffer.append("cde");
    EXPECT_EQ(buffer.capacity(), 9);
    EXPECT_EQ(buffer.view(), "abcde");
    expectTerminated(buffer);
    // The range 2..5 is half-open: bytes 2, 3 and 4, giving "234".
    buffer.appendRange("0123456789", 2, 5);
    EXPECT_EQ(buffer.view(), "abcde234");
    buffer.append(static_cast<const char*>(nullptr));
    EXPECT_EQ(buffer.view(), "abcde234");
    expectTerminated(buffer);
}

TEST(TextBuffer, AppendingItsOwnContentSurvivesTheMove)
{
    TextBuffer buffer = filled("abc");
    // The view points into the buffer's own storage, which growing from capacity 5 replaces; the
    // text still arrives whole.
    buffer.append(buffer.view());
    EXPECT_EQ(buffer.view(), "abcabc");
    buffer.appendRange(buffer.view(), 1, 3);
    EXPECT_EQ(buffer.view(), "abcabcbc");
    expectTerminated(buffer);
}

TEST(TextBuffer, PushGrowsByTenWhenLittleRoomRemains)
{
    TextBuffer buffer(10);
    buffer.assign("123456789");
    ASSERT_EQ(buffer.capacity(), 12);
    // Length 9 in capacity 12 leaves room for one byte and the zeros, yet push grows by ten to 22.
    // A buffer of capacity 22 holding nothing takes a byte without growing.
    buffer.push('x');
    EXPECT_EQ(buffer.capacity(), 22);
    EXPECT_EQ(buffer.view(), "123456789x");
    expectTerminated(buffer);

    TextBuffer roomy(20);
    roomy.push('a');
    EXPECT_EQ(roomy.capacity(), 22);
    EXPECT_EQ(roomy.view(), "a");
}

TEST(TextBuffer, ManyPushesKeepTheContent)
{
    TextBuffer buffer;
    std::string expected;
    // A thousand pushes from an empty buffer pass through many growth steps.
    for (int i = 0; i < 1000; ++i) {
        char byte = static_cast<char>('a' + i % 26);
        buffer.push(byte);
        expected.push_back(byte);
    }
    EXPECT_EQ(buffer.view(), expected);
    expectTerminated(buffer);
}

TEST(TextBuffer, LowerTouchesOnlyAsciiLetters)
{
    TextBuffer buffer = filled("MiXeD 123 \xC3\x89T\xC3\xA9");
    buffer.lower();
    // Only the ASCII letters change; bytes above 127 in the multi-byte sequences stay as they
    // were.
    EXPECT_EQ(buffer.view(), "mixed 123 \xC3\x89t\xC3\xA9");
}

TEST(TextBuffer, EraseMovesTheRestDown)
{
    struct Case
    {
        int from;
        int to;
        std::string_view expected;
    };
    const Case cases[] = {
        { 1, 3, "adef" },
        { 0, 6, "" },
        { 4, 99, "abcd" },
        { 3, 3, "abcdef" },
        { 5, 2, "abcdef" },
    };
    for (const auto& c : cases) {
        TextBuffer buffer = filled("abcdef");
        // Half-open and clamped to the length: 1..3 removes "bc" from "abcdef". An empty or
        // reversed range changes nothing.
        buffer.erase(c.from, c.to);
        EXPECT_EQ(buffer.view(), c.expected) << c.from << ".." << c.to;
        expectTerminated(buffer);
    }
}

TEST(TextBuffer, CompareIsStrcmpAndMinusOneForNull)
{
    TextBuffer buffer = filled("abc");
    EXPECT_EQ(buffer.compare("abc"), 0);
    EXPECT_LT(buffer.compare("abd"), 0);
    EXPECT_GT(buffer.compare("ab"), 0);
    // Only the sign of a non-null comparison is checked; null gives exactly -1.
    EXPECT_EQ(buffer.compare(nullptr), -1);
}

TEST(TextBuffer, CopyRangeStopsAtTheLength)
{
    TextBuffer buffer = filled("abcdef");
    // Half-open like erase. The end is clamped to the length, and a range starting at 4..4 or past
    // the length gives empty text.
    EXPECT_EQ(buffer.copyRange(2, 4), "cd");
    EXPECT_EQ(buffer.copyRange(3, 100), "def");
    EXPECT_EQ(buffer.copyRange(4, 4), "");
    EXPECT_EQ(buffer.copyRange(7, 9), "");
}

TEST(TextBuffer, Searches)
{
    TextBuffer buffer = filled("ab cd\tef abc");
    struct Case
    {
        const char* what;
        int answer;
        int expected;
    };
    // Positions in "ab cd\tef abc": spaces at 2 and 8, a tab at 5, "abc" at 9. findByteBackwards
    // includes its start position, and a start equal to the length finds nothing.
    const Case cases[] = {
        { "findByte c from 0", buffer.findByte('c', 0), 3 },
        { "findByte c from 4", buffer.findByte('c', 4), 11 },
        { "findByte z", buffer.findByte('z', 0), -1 },
        { "findByte beyond the end", buffer.findByte('a', 50), -1 },
        { "find abc", buffer.find("abc", 0), 9 },
        { "find filling the rest", buffer.find("bc", 10), 10 },
        { "find absent", buffer.find("abcd", 0), -1 },
        { "find empty", buffer.find("", 0), -1 },
        { "nextSpace", buffer.nextSpace(0), 2 },
        { "nextSpace tab", buffer.nextSpace(3), 5 },
        { "nextSpace none", buffer.nextSpace(9), -1 },
        { "nextNonSpace", buffer.nextNonSpace(2), 3 },
        { "nextNonSpace after tab", buffer.nextNonSpace(5), 6 },
        { "findByteBackwards", buffer.findByteBackwards('a', 11), 9 },
        { "findByteBackwards at start", buffer.findByteBackwards('c', 11), 11 },
        { "findByteBackwards start 0", buffer.findByteBackwards('a', 0), -1 },
        { "findByteBackwards at the length", buffer.findByteBackwards('c', 12), -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;

    // A needle as long as the whole text is still found at 0.
    EXPECT_EQ(filled("abc").find("abc", 0), 0);
    EXPECT_EQ(filled("x.....").findByteBackwards('x', 5), -1);
}

TEST(TextBuffer, BytesAboveTheAsciiRangeAreNotSpaces)
{
    TextBuffer buffer = filled("\xC3\xA9 a");
    // The bytes 0xC3 and 0xA9 count as non-space, so the first space is at 2 and the first
    // non-space at 0.
    EXPECT_EQ(buffer.nextSpace(0), 2);
    EXPECT_EQ(buffer.nextNonSpace(0), 0);
}

TEST(TextBuffer, AdoptTakesTheTextWithoutCopying)
{
    char* owned = static_cast<char*>(std::malloc(6));
    std::memcpy(owned, "hello", 6);
    TextBuffer buffer;
    // Adopted text gets length 5 and capacity 6, with only one zero after it, so the two-zero
    // check waits until the append has grown the storage.
    buffer.adopt(owned, TextBuffer::Ownership::Owned);
    EXPECT_EQ(buffer.data(), owned);
    EXPECT_EQ(buffer.length(), 5);
    EXPECT_EQ(buffer.capacity(), 6);
    buffer.append(" world"); // grows the adopted storage; freed by the buffer
    EXPECT_EQ(buffer.view(), "hello world");
    expectTerminated(buffer);
}

TEST(TextBuffer, ABorrowedTextIsCopiedWhenItMustGrowAndNeverFreed)
{
    char text[] = "borrowed";
    {
        TextBuffer buffer;
        buffer.adopt(text, TextBuffer::Ownership::Borrowed);
        EXPECT_FALSE(buffer.ownsStorage());
        // Growing a borrowed text moves it into storage the buffer owns; the caller's array is
        // left as it was, even after the buffer is gone.
        buffer.push('!');
        EXPECT_TRUE(buffer.ownsStorage());
        EXPECT_NE(buffer.data(), text);
        EXPECT_EQ(buffer.view(), "borrowed!");
        expectTerminated(buffer);
    }
    EXPECT_STREQ(text, "borrowed");
}

TEST(TextBuffer, SetLengthAfterWritingThroughData)
{
    TextBuffer buffer;
    // reserve gives room to write through data. setLength then fixes the length and the zeros, and
    // a length that is too large is clamped to capacity minus 2.
    buffer.reserve(5);
    std::memcpy(buffer.data(), "12345", 5);
    buffer.setLength(5);
    EXPECT_EQ(buffer.view(), "12345");
    expectTerminated(buffer);
    buffer.setLength(100);
    EXPECT_EQ(buffer.length(), buffer.capacity() - 2);
    expectTerminated(buffer);
}

TEST(TextBuffer, CopiesAndMovesAreIndependent)
{
    TextBuffer original = filled("abc");
    // A copy gets storage of its own, so pushing to one leaves the other unchanged.
    TextBuffer copy = original;
    copy.push('d');
    EXPECT_EQ(original.view(), "abc");
    EXPECT_EQ(copy.view(), "abcd");

    TextBuffer moved = std::move(copy);
    EXPECT_EQ(moved.view(), "abcd");
    // A moved-from buffer is empty and usable.
    EXPECT_EQ(copy.view(), ""); // NOLINT(bugprone-use-after-move)
    copy.append("again");
    EXPECT_EQ(copy.view(), "again");
    expectTerminated(copy);

    // Covers both copy and move assignment onto a buffer that already holds text.
    original = moved;
    EXPECT_EQ(original.view(), "abcd");
    original = std::move(moved);
    EXPECT_EQ(original.view(), "abcd");
}

TEST(TextBuffer, ABufferOfSeveralMegabytesGrowsShrinksAndCopiesLikeASmallOne)
{
    // 5 MiB plus 7 bytes, where byte i is 'a' + i % 26, so any position can be checked by that
    // formula.
    constexpr int size = 5 * 1024 * 1024 + 7;
    TextBuffer buffer;
    buffer.reset(size);
    for (int i = 0; i < size; ++i)
        buffer.data()[i] = static_cast<char>('a' + i % 26);
    buffer.setLength(size);
    buffer.append("tail");
    ASSERT_EQ(buffer.length(), size + 4);
    std::string last = { static_cast<char>('a' + (size - 2) % 26), static_cast<char>('a' + (size - 1) % 26) };
    EXPECT_EQ(buffer.copyRange(size - 2, size + 4), last + "tail");
    EXPECT_EQ(buffer.data()[size + 4], 0);

    TextBuffer copy(buffer);
    // Erasing all but the tail of the original leaves the copy's full length untouched.
    buffer.erase(0, size);
    EXPECT_EQ(buffer.view(), "tail");
    EXPECT_EQ(copy.length(), size + 4);
    EXPECT_EQ(copy.data()[size / 2], static_cast<char>('a' + (size / 2) % 26));
    copy.assign("short");
    EXPECT_EQ(copy.view(), "short");
}
