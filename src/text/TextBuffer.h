#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program's growable byte string. Its content is always followed by two zero bytes, so
// data() can be handed to code that expects a zero-terminated text or a double-zero-terminated
// list (an adopted text guarantees only one, see adopt).
//
// Positions and lengths are int. Every search answers -1 when it finds nothing. Arguments
// outside the content are clamped to it: no operation reads or writes outside the storage.
class TextBuffer
{
public:
    enum class Ownership : uint8_t {
        Borrowed, // the buffer never frees the adopted text; a write that must grow copies it
        Owned, // the adopted text came from malloc and the buffer frees it
    };

    TextBuffer()
        : TextBuffer(0)
    { }
    // Capacity n + 2, empty.
    explicit TextBuffer(int n);
    explicit TextBuffer(std::string_view text);
    TextBuffer(const TextBuffer&);
    TextBuffer(TextBuffer&&) noexcept;
    TextBuffer& operator=(const TextBuffer&);
    TextBuffer& operator=(TextBuffer&&) noexcept;
    ~TextBuffer();

    // Frees the storage and allocates n + 2 bytes; empty.
    void reset(int n);
    // A null or empty text empties the buffer.
    void assign(const char* text);
    void assign(std::string_view text);
    // Copies bytes from..to - 1 of the text; an empty or reversed range empties the buffer.
    void assignRange(std::string_view text, int from, int to);
    void assignBuffer(const TextBuffer& other);
    // Copies bytes from..to - 1 of the other buffer when that range lies inside its content;
    // otherwise empties this buffer.
    void assignSub(const TextBuffer& other, int from, int to);

    // When the free space is too small the storage grows by exactly the text's length.
    void append(const char* text);
    void append(std::string_view text);
    void appendRange(std::string_view text, int from, int to);
    // When fewer than 2 bytes remain free beyond the two zeros, the storage grows by 10.
    void push(char byte);

    // Lower-cases the ASCII letters in place.
    void lower();
    // Removes bytes from..to - 1.
    void erase(int from, int to);
    // Sets the length after the caller wrote the content through data(); n is clamped to
    // what the storage holds. Writes the two zero bytes.
    void setLength(int n);
    // Makes room for n content bytes without changing the content.
    void reserve(int n);

    // strcmp against the text (negative, zero or positive); -1 when the text is null.
    int compare(const char* text) const;
    // Bytes from..min(to, length) - 1.
    std::string copyRange(int from, int to) const;

    int findByte(char byte, int from = 0) const;
    // First position at or after from where the text occurs; -1 for an empty text.
    int find(std::string_view text, int from = 0) const;
    // First position at or after from of a byte up to 32, or of a byte above 32.
    int nextSpace(int from) const;
    int nextNonSpace(int from) const;
    // Searches from position from down to position 1: position 0 is never examined, and a
    // start of 0 or at or beyond the length finds nothing.
    int findByteBackwards(char byte, int from) const;

    // Takes a zero-terminated text as the storage without copying; capacity = length + 1, so
    // only one terminating zero is guaranteed until the buffer next grows.
    void adopt(char* text, Ownership ownership);

    char* data() { return m_bytes; }
    const char* data() const { return m_bytes; }
    const char* c_str() const { return m_bytes; }
    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    bool isEmpty() const { return m_length == 0; }
    bool ownsStorage() const { return m_owns; }
    std::string_view view() const { return { m_bytes, static_cast<size_t>(m_length) }; }
    std::string toString() const { return std::string(view()); }
    char operator[](int position) const { return m_bytes[position]; }

private:
    void replaceStorage(int capacity);
    void growTo(int capacity);
    void terminate();
    void assignBytes(const char* bytes, int count);
    void appendBytes(const char* bytes, int count);
    void release();

    char* m_bytes { nullptr };
    int m_length { 0 };
    int m_capacity { 0 };
    bool m_owns { true };
};
