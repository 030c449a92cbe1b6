#pragma once

#include "core/AtomicFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes a markup file through an AtomicFile: a reader never sees a half-written file, and a
// failed write or a crash leaves the previous file as it was. Nothing is escaped; writeCdata
// and writeValue protect a value that holds "<" as a character-data section.
//
// Every operation answers false when no file is open or a write failed; after a failure the
// writer keeps answering false and close discards the new content. A writer destroyed while
// open discards it too: only close replaces the target.
class MarkupWriter
{
public:
    enum class Access : uint8_t {
        Normal, // created readable by others (0666 less the umask)
        Private, // readable and writable by the owner only (0600): preferences, credentials
    };

    MarkupWriter();
    ~MarkupWriter();
    MarkupWriter(const MarkupWriter&) = delete;
    MarkupWriter& operator=(const MarkupWriter&) = delete;

    // Starts a new file that replaces path on close. False when a file is already open or the
    // temporary file cannot be created.
    bool open(std::string_view path, Access access = Access::Normal);
    // Writes the file to disk and renames it into place; false (and the target untouched)
    // when any write, the flush or the rename failed.
    bool close();
    // Drops the new content; the target stays as it was.
    void discard();
    bool isOpen() const { return m_file.isOpen(); }

    bool write(const void* bytes, size_t count);
    bool writeText(std::string_view text);
    bool writeInt(int32_t value);
    bool writeUnsigned(uint32_t value);
    bool writeByte(uint8_t value);
    bool writeBool(bool value);
    // n tab characters.
    bool indent(int n);
    // n times CR LF.
    bool newline(int n = 1);

    // The value as one or more character-data sections: each "]]>" inside it is split across
    // two sections ("]]" ends one, ">" starts the next), which the reader joins again.
    bool writeCdata(std::string_view value);
    // The value as it stands, or through writeCdata when it holds "<", "&" or "]]>".
    bool writeValue(std::string_view value);

    // One line: level tabs, "<name>", the value, "</name>", CR LF. The text form goes through
    // writeValue.
    bool writeElement(int level, std::string_view name, std::string_view value);
    bool writeIntElement(int level, std::string_view name, int32_t value);
    bool writeUnsignedElement(int level, std::string_view name, uint32_t value);
    bool writeBoolElement(int level, std::string_view name, bool value);
    // writeElement, but a value of several lines always goes as character data, whose line ends
    // the reader keeps as they are.
    bool writeMultilineElement(int level, std::string_view name, std::string_view value);
    // "<name>", the value, "</name>" within a line: no tabs, no line end. The text form goes
    // through writeValue.
    bool writeInlineElement(std::string_view name, std::string_view value);
    bool writeInlineInt(std::string_view name, int32_t value);
    bool writeInlineUnsigned(std::string_view name, uint32_t value);
    // level tabs, "<name>" or "</name>", CR LF.
    bool openElement(int level, std::string_view name);
    bool closeElement(int level, std::string_view name);

private:
    bool flush();
    bool putTag(int level, std::string_view name, bool closing);

    AtomicFile m_file;
    bool m_failed { false };
    std::string m_buffer;
};
