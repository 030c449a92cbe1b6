#pragma once

class MarkupWriter;

// Writes the Tesks' state entries into the preferences file (the collection does).
class StateEntryWriter
{
public:
    virtual ~StateEntryWriter() = default;
    // Every entry at the indent, each followed by a line end.
    virtual void writeEntries(MarkupWriter&, int indent) const = 0;
};
