/*
 * Keeps a growable byte string with int length and capacity, followed by two zero bytes whenever
 * capacity leaves room for them. Storage is either owned, made by allocate and resized or freed
 * with realloc and free, or borrowed through adopt, in which case the first growth copies it into
 * fresh owned storage. A moved-from buffer points at the shared s_empty array with capacity 1,
 * which every write grows out of before writing. Sizes are capped at maximumCapacity and summed
 * through checkedSum, which throws std::bad_alloc instead of overflowing.
 */
#include "text/TextBuffer.h"

#include "text/TextHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// What a moved-from buffer points at: empty, never written (capacity 1 makes every write grow).
char s_empty[2] = { 0, 0 };

// Sizes stay at or below this, so int sums of sizes and the two terminator bytes stay in range.
constexpr int maximumCapacity = INT_MAX - 16;

constexpr size_t hugePage = 2 * 1024 * 1024;

// A capacity is at least two bytes, for the terminators; failure throws std::bad_alloc rather than
// returning null.
char* allocate(int capacity)
{
    if (capacity < 2 || capacity > maximumCapacity)
        throw std::bad_alloc();
    auto size = static_cast<size_t>(capacity);
    char* bytes = nullptr;
    if (size >= 2 * hugePage) {
        // A big file read whole: its whole huge pages come in one fault each instead of 512,
        // where the system offers them. The storage still goes back through free and realloc.
        void* place = nullptr;
        if (::posix_memalign(&place, hugePage, size) == 0) {
            // Only whole huge pages get the advice: for a 5 MiB buffer, size / hugePage * hugePage
            // is 4 MiB. If posix_memalign fails, bytes stays null and the throw below reports it.
            bytes = static_cast<char*>(place);
            ::madvise(bytes, size / hugePage * hugePage, MADV_HUGEPAGE);
        }
    } else {
        bytes = static_cast<char*>(std::malloc(size));
    }
    if (!bytes)
        throw std::bad_alloc();
    return bytes;
}

// The test is written as b > maximumCapacity - a so that it cannot overflow itself: a =
// maximumCapacity - 1 with b = 2 throws.
int checkedSum(int a, int b)
{
    if (b > maximumCapacity - a)
        throw std::bad_alloc();
    return a + b;
}

int clampTo(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

}

TextBuffer::TextBuffer(int n)
{
    // A negative size counts as zero, and the 2 is for the terminators, so TextBuffer(10) has
    // capacity 12.
    m_capacity = checkedSum(std::max(n, 0), 2);
    m_bytes = allocate(m_capacity);
    m_bytes[0] = m_bytes[1] = 0;
}

TextBuffer::TextBuffer(std::string_view text)
    : TextBuffer(static_cast<int>(std::min<size_t>(text.size(), maximumCapacity)))
{
    assign(text);
}

TextBuffer::TextBuffer(const TextBuffer& other)
    : TextBuffer(other.m_length)
{
    assignBytes(other.m_bytes, other.m_length);
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : m_bytes(other.m_bytes)
    , m_length(other.m_length)
    , m_capacity(other.m_capacity)
    , m_owns(other.m_owns)
{
    // The source keeps a valid empty state; its capacity of 1 makes any later write allocate owned
    // storage.
    other.m_bytes = s_empty;
    other.m_length = 0;
    other.m_capacity = 1;
    other.m_owns = false;
}

TextBuffer& TextBuffer::operator=(const TextBuffer& other)
{
    if (this != &other)
        assignBytes(other.m_bytes, other.m_length);
    return *this;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    m_bytes = other.m_bytes;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    m_owns = other.m_owns;
    other.m_bytes = s_empty;
    other.m_length = 0;
    other.m_capacity = 1;
    other.m_owns = false;
    return *this;
}

TextBuffer::~TextBuffer()
{
    release();
}

void TextBuffer::release()
{
    if (m_owns)
        std::free(m_bytes);
    m_bytes = nullptr;
}

void TextBuffer::reset(int n)
{
    // Allocating before release means a throw leaves the old content untouched.
    int capacity = checkedSum(std::max(n, 0), 2);
    char* bytes = allocate(capacity);
    release();
    m_bytes = bytes;
    m_capacity = capacity;
    m_owns = true;
    m_length = 0;
    m_bytes[0] = m_bytes[1] = 0;
}

void TextBuffer::terminate()
{
    // Written only when needed, so that the shared empty storage of a moved-from buffer is
    // never written.
    if (m_bytes[m_length] != 0)
        m_bytes[m_length] = 0;
    // The second zero is written only inside capacity, because adopted storage has capacity length
    // + 1.
    if (m_length + 1 < m_capacity && m_bytes[m_length + 1] != 0)
        m_bytes[m_length + 1] = 0;
}

// Fresh owned storage of the given capacity holding the current content.
void TextBuffer::replaceStorage(int capacity)
{
    char* bytes = allocate(capacity);
    // Content longer than capacity - 2 is cut to fit.
    std::memcpy(bytes, m_bytes, static_cast<size_t>(std::min(m_length, capacity - 2)));
    release();
    m_bytes = bytes;
    m_capacity = capacity;
    m_owns = true;
    m_length = std::min(m_length, capacity - 2);
    m_bytes[m_length] = m_bytes[m_length + 1] = 0;
}

void TextBuffer::growTo(int capacity)
{
    if (capacity <= m_capacity)
        return;
    // Borrowed storage cannot go through realloc, so it is copied instead.
    if (!m_owns) {
        replaceStorage(capacity);
        return;
    }
    if (capacity > maximumCapacity)
        throw std::bad_alloc();
    // A failed realloc leaves the old block in place, so the buffer stays usable after the throw.
    auto* bytes = static_cast<char*>(std::realloc(m_bytes, static_cast<size_t>(capacity)));
    if (!bytes)
        throw std::bad_alloc();
    m_bytes = bytes;
    m_capacity = capacity;
    // An owned adopted buffer had room for only one terminator; after growth, terminate can write
    // the second.
    terminate();
}

void TextBuffer::assignBytes(const char* bytes, int count)
{
    if (count <= 0) {
        m_length = 0;
        terminate();
        return;
    }
    int needed = checkedSum(count, 2);
    if (needed > m_capacity) {
        // The source may lie in the old storage: copy before freeing it.
        char* fresh = allocate(needed);
        std::memcpy(fresh, bytes, static_cast<size_t>(count));
        release();
        m_bytes = fresh;
        m_capacity = needed;
        m_owns = true;
    } else {
        // memmove is used because the source may lie inside this buffer, as when assignSub copies
        // a part of the same buffer.
        std::memmove(m_bytes, bytes, static_cast<size_t>(count));
    }
    m_length = count;
    m_bytes[m_length] = m_bytes[m_length + 1] = 0;
}

void TextBuffer::appendBytes(const char* bytes, int count)
{
    if (count <= 0)
        return;
    int needed = checkedSum(checkedSum(m_length, count), 2);
    if (needed > m_capacity) {
        // Appending part of this very buffer: keep the offset across the move.
        auto address = reinterpret_cast<uintptr_t>(bytes);
        auto start = reinterpret_cast<uintptr_t>(m_bytes);
        bool inside = address >= start && address < start + static_cast<uintptr_t>(m_capacity);
        uintptr_t offset = address - start;
        // For capacity 12, length 10 and 5 new bytes, needed is 17 and the buffer grows to max(17,
        // 17) = 17.
        growTo(std::max(checkedSum(m_capacity, count), needed));
        // realloc may move the storage, so a source inside it is found again by its offset.
        if (inside)
            bytes = m_bytes + offset;
    }
    std::memmove(m_bytes + m_length, bytes, static_cast<size_t>(count));
    m_length += count;
    m_bytes[m_length] = m_bytes[m_length + 1] = 0;
}

void TextBuffer::assign(const char* text)
{
    assignBytes(text, text ? static_cast<int>(std::min<size_t>(std::strlen(text), maximumCapacity)) : 0);
}

void TextBuffer::assign(std::string_view text)
{
    assignBytes(text.data(), static_cast<int>(std::min<size_t>(text.size(), maximumCapacity)));
}

void TextBuffer::assignRange(std::string_view text, int from, int to)
{
    int size = static_cast<int>(std::min<size_t>(text.size(), maximumCapacity));
    from = clampTo(from, 0, size);
    to = clampTo(to, 0, size);
    // When to is before from, the count is negative and the buffer is emptied.
    assignBytes(text.data() + from, to - from);
}

void TextBuffer::assignBuffer(const TextBuffer& other)
{
    if (this != &other)
        assignBytes(other.m_bytes, other.m_length);
}

void TextBuffer::assignSub(const TextBuffer& other, int from, int to)
{
    // Unlike assignRange, bounds out of range are not clamped; the buffer is emptied instead.
    if (from < 0 || to < from || to > other.m_length) {
        m_length = 0;
        terminate();
        return;
    }
    assignBytes(other.m_bytes + from, to - from);
}

void TextBuffer::append(const char* text)
{
    if (text)
        appendBytes(text, static_cast<int>(std::min<size_t>(std::strlen(text), maximumCapacity)));
}

void TextBuffer::append(std::string_view text)
{
    appendBytes(text.data(), static_cast<int>(std::min<size_t>(text.size(), maximumCapacity)));
}

void TextBuffer::appendRange(std::string_view text, int from, int to)
{
    int size = static_cast<int>(std::min<size_t>(text.size(), maximumCapacity));
    from = clampTo(from, 0, size);
    to = clampTo(to, 0, size);
    appendBytes(text.data() + from, to - from);
}

void TextBuffer::push(char byte)
{
    // The buffer grows when fewer than two bytes are free past the terminators: capacity 12 and
    // length 9 leave 1, so capacity becomes max(22, 12) = 22.
    if (m_capacity - m_length - 2 < 2)
        growTo(std::max(checkedSum(m_capacity, 10), checkedSum(m_length, 3)));
    m_bytes[m_length++] = byte;
    m_bytes[m_length] = m_bytes[m_length + 1] = 0;
}

void TextBuffer::lower()
{
    for (int i = 0; i < m_length; ++i)
        m_bytes[i] = lowerAscii(m_bytes[i]);
}

void TextBuffer::erase(int from, int to)
{
    from = clampTo(from, 0, m_length);
    to = clampTo(to, 0, m_length);
    if (from >= to)
        return;
    // Only the tail's content moves; terminate then writes the zeros at the new end.
    std::memmove(m_bytes + from, m_bytes + to, static_cast<size_t>(m_length - to));
    m_length -= to - from;
    terminate();
}

void TextBuffer::setLength(int n)
{
    // The length is clamped to capacity - 2; a longer length keeps whatever bytes lie in storage
    // past the old end.
    m_length = clampTo(n, 0, std::max(m_capacity - 2, 0));
    terminate();
}

void TextBuffer::reserve(int n)
{
    int needed = checkedSum(std::max(n, 0), 2);
    if (needed > m_capacity)
        growTo(needed);
}

int TextBuffer::compare(const char* text) const
{
    // A null text sorts first. strcmp stops at the first zero byte, so content after an embedded
    // zero is not compared.
    if (!text)
        return -1;
    return std::strcmp(m_bytes, text);
}

std::string TextBuffer::copyRange(int from, int to) const
{
    int end = clampTo(to, 0, m_length);
    from = std::max(from, 0);
    if (from >= end)
        return {};
    return std::string(m_bytes + from, static_cast<size_t>(end - from));
}

int TextBuffer::findByte(char byte, int from) const
{
    from = std::max(from, 0);
    if (from >= m_length)
        return -1;
    const void* found
        = std::memchr(m_bytes + from, static_cast<unsigned char>(byte), static_cast<size_t>(m_length - from));
    return found ? static_cast<int>(static_cast<const char*>(found) - m_bytes) : -1;
}

int TextBuffer::find(std::string_view text, int from) const
{
    from = std::max(from, 0);
    if (text.empty() || from >= m_length)
        return -1;
    size_t found = view().find(text, static_cast<size_t>(from));
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

int TextBuffer::nextSpace(int from) const
{
    for (int i = std::max(from, 0); i < m_length; ++i) {
        if (isBlankByte(m_bytes[i]))
            return i;
    }
    return -1;
}

int TextBuffer::nextNonSpace(int from) const
{
    for (int i = std::max(from, 0); i < m_length; ++i) {
        if (!isBlankByte(m_bytes[i]))
            return i;
    }
    return -1;
}

int TextBuffer::findByteBackwards(char byte, int from) const
{
    // The scan runs from from down to index 1, so index 0 is never examined; a from of 0, or at or
    // past the length, gives -1.
    if (from <= 0 || from >= m_length)
        return -1;
    for (int i = from; i >= 1; --i) {
        if (m_bytes[i] == byte)
            return i;
    }
    return -1;
}

void TextBuffer::adopt(char* text, Ownership ownership)
{
    // A null text gives fresh, empty, owned storage; otherwise the length comes from strlen,
    // capped at maximumCapacity.
    if (!text) {
        reset(0);
        return;
    }
    release();
    m_bytes = text;
    m_length = static_cast<int>(std::min<size_t>(std::strlen(text), maximumCapacity));
    m_capacity = m_length + 1;
    m_owns = ownership == Ownership::Owned;
}
