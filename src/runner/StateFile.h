#pragma once

#include "docs/StateEntryWriter.h"
#include "docs/TeskDocument.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MarkupNode;
class Settings;

// A preferences file that holds Tesk state entries, read before a run and written after it
// through Settings, as Nimbrel saves its preferences.xml (atomically, readable by its owner
// only). The run's documents write their entries in place of the entries they were restored
// from; entries of other Tesks are kept as read, or dropped as Nimbrel drops entries whose
// file is gone.
class StateFile final : public StateEntryWriter
{
public:
    enum class Others { Keep, Drop };
    enum class ReadOutcome {
        Read, // the file was read
        Missing, // no file: every value starts from its default
        Unreadable, // a file that cannot be read, or holds no markup
    };

    StateFile(std::string path, Others);
    ~StateFile() override;
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    // Loads the file through Settings, which also takes over its network settings and the
    // developer flag as Nimbrel's start does.
    ReadOutcome read();
    const std::string& path() const { return m_path; }
    // After read.
    Settings& settings() const { return *m_settings; }
    StateFormat format() const;
    // The state entries of the file, in file order.
    std::vector<const MarkupNode*> entries() const;
    // The entry naming this Tesk file, or null.
    const MarkupNode* entryFor(std::string_view fileName) const;

    // The documents whose entries are written; each replaces the entry of its file.
    void setDocuments(std::vector<const TeskDocument*> documents) { m_documents = std::move(documents); }
    // Writes the whole file with the network settings it was read with (the run's own, such as
    // a proxy given for it, are not kept); false when it could not be written (the old file stays). Call it
    // when no request is in flight.
    bool write();

    void writeEntries(MarkupWriter&, int indent) const override;

private:
    std::string m_path;
    Others m_others;
    std::unique_ptr<Settings> m_settings;
    std::vector<const TeskDocument*> m_documents;
};
