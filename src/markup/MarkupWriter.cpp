/*
 * Buffers output in memory and hands it to an AtomicFile in blocks of up to 64 KiB. write collects
 * bytes, flush passes the buffer to the file, and close flushes and then commits, while discard or
 * the destructor drop everything. m_failed is set by the first failed file write and makes every
 * later write fail without touching the file. The element helpers build their lines from writeText
 * and the number writers.
 */
#include "markup/MarkupWriter.h"

#include <charconv>

namespace {

// The buffer's capacity: the buffer is handed to the file once adding to it would pass this size.
constexpr size_t bufferSize = 64 * 1024;

}

MarkupWriter::MarkupWriter() = default;

MarkupWriter::~MarkupWriter()
{
    discard();
}

bool MarkupWriter::open(std::string_view path, Access access)
{
    if (!m_file.open(path, access == Access::Private ? 0600 : 0666))
        return false;
    // A reopened writer starts with no failure and an empty buffer.
    m_failed = false;
    m_buffer.clear();
    m_buffer.reserve(bufferSize);
    return true;
}

bool MarkupWriter::flush()
{
    // After a failure the buffer is not written again.
    if (m_failed)
        return false;
    if (!m_file.write(m_buffer.data(), m_buffer.size()))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool MarkupWriter::close()
{
    if (!isOpen())
        return false;
    // A failed flush throws away the temporary file, so commit is not reached and the target keeps
    // its old content.
    if (!flush()) {
        m_file.discard();
        return false;
    }
    return m_file.commit();
}

void MarkupWriter::discard()
{
    m_file.discard();
    m_buffer.clear();
}

bool MarkupWriter::write(const void* bytes, size_t count)
{
    if (!isOpen() || m_failed)
        return false;
    if (count == 0)
        return true;
    if (!bytes)
        return false;
    // Example: with 60000 bytes buffered, 10000 more would pass 65536, so the buffer is flushed
    // and the 10000 are buffered; 100000 bytes exceed the buffer, so after the flush they go
    // straight to the file.
    if (m_buffer.size() + count > bufferSize) {
        if (!flush())
            return false;
        if (count > bufferSize) {
            if (!m_file.write(static_cast<const char*>(bytes), count))
                m_failed = true;
            return !m_failed;
        }
    }
    m_buffer.append(static_cast<const char*>(bytes), count);
    return true;
}

bool MarkupWriter::writeText(std::string_view text)
{
    return write(text.data(), text.size());
}

bool MarkupWriter::writeInt(int32_t value)
{
    // 16 bytes hold any int32_t in decimal, at most 11 characters with the sign, so to_chars
    // cannot run out of room.
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return write(digits, static_cast<size_t>(result.ptr - digits));
}

bool MarkupWriter::writeUnsigned(uint32_t value)
{
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return write(digits, static_cast<size_t>(result.ptr - digits));
}

bool MarkupWriter::writeByte(uint8_t value)
{
    // The byte is written as a decimal number, not as a raw byte.
    return writeUnsigned(value);
}

bool MarkupWriter::writeBool(bool value)
{
    return writeText(value ? "true" : "false");
}

bool MarkupWriter::indent(int n)
{
    bool ok = isOpen() && !m_failed;
    // write stands before && so it runs on every pass even after a failure; ok stays false once
    // any write failed.
    for (int i = 0; i < n; ++i)
        ok = write("\t", 1) && ok;
    return ok;
}

bool MarkupWriter::newline(int n)
{
    bool ok = isOpen() && !m_failed;
    for (int i = 0; i < n; ++i)
        ok = write("\r\n", 2) && ok;
    return ok;
}

bool MarkupWriter::writeCdata(std::string_view value)
{
    bool ok = writeText("<![CDATA[");
    size_t split;
    // Example: "a]]>b" gives "<![CDATA[a]]]]><![CDATA[>b]]>": "a]]" ends the first section and
    // ">b" begins the second.
    while ((split = value.find("]]>")) != std::string_view::npos) {
        ok = writeText(value.substr(0, split + 2)) && ok;
        ok = writeText("]]><![CDATA[") && ok;
        value.remove_prefix(split + 2);
    }
    ok = writeText(value) && ok;
    return writeText("]]>") && ok;
}

bool MarkupWriter::writeValue(std::string_view value)
{
    if (value.find_first_of("<&") != std::string_view::npos || value.find("]]>") != std::string_view::npos)
        return writeCdata(value);
    return writeText(value);
}

bool MarkupWriter::putTag(int level, std::string_view name, bool closing)
{
    bool ok = indent(level);
    ok = writeText(closing ? "</" : "<") && ok;
    ok = writeText(name) && ok;
    ok = writeText(">") && ok;
    return newline() && ok;
}

bool MarkupWriter::openElement(int level, std::string_view name)
{
    return putTag(level, name, false);
}

bool MarkupWriter::closeElement(int level, std::string_view name)
{
    return putTag(level, name, true);
}

namespace {

// Each piece is written even when an earlier one failed, and the result is false if any did; the
// value writer runs between the open and close tags.
template <typename WriteValue>
bool writeInline(MarkupWriter& writer, std::string_view name, WriteValue writeValue)
{
    bool ok = writer.writeText("<");
    ok = writer.writeText(name) && ok;
    ok = writer.writeText(">") && ok;
    ok = writeValue() && ok;
    ok = writer.writeText("</") && ok;
    ok = writer.writeText(name) && ok;
    return writer.writeText(">") && ok;
}

template <typename WriteValue>
bool writeLine(MarkupWriter& writer, int level, std::string_view name, WriteValue writeValue)
{
    bool ok = writer.indent(level);
    ok = writeInline(writer, name, writeValue) && ok;
    return writer.newline() && ok;
}

}

bool MarkupWriter::writeElement(int level, std::string_view name, std::string_view value)
{
    return writeLine(*this, level, name, [&] { return writeValue(value); });
}

bool MarkupWriter::writeIntElement(int level, std::string_view name, int32_t value)
{
    return writeLine(*this, level, name, [&] { return writeInt(value); });
}

bool MarkupWriter::writeUnsignedElement(int level, std::string_view name, uint32_t value)
{
    return writeLine(*this, level, name, [&] { return writeUnsigned(value); });
}

bool MarkupWriter::writeBoolElement(int level, std::string_view name, bool value)
{
    return writeLine(*this, level, name, [&] { return writeBool(value); });
}

bool MarkupWriter::writeMultilineElement(int level, std::string_view name, std::string_view value)
{
    // A line break sends the value through writeCdata even when writeValue would write it plain.
    return writeLine(*this, level, name,
        [&] { return value.find('\n') != std::string_view::npos ? writeCdata(value) : writeValue(value); });
}

bool MarkupWriter::writeInlineElement(std::string_view name, std::string_view value)
{
    return writeInline(*this, name, [&] { return writeValue(value); });
}

bool MarkupWriter::writeInlineInt(std::string_view name, int32_t value)
{
    return writeInline(*this, name, [&] { return writeInt(value); });
}

bool MarkupWriter::writeInlineUnsigned(std::string_view name, uint32_t value)
{
    return writeInline(*this, name, [&] { return writeUnsigned(value); });
}
