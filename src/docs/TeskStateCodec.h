#pragma once

#include "docs/Forward.h"
#include "net/EngineServices.h"

#include <cstdint>
#include <memory>
#include <string_view>

class MarkupNode;
class MarkupWriter;
enum class StateFormat;
struct TileLayout;

// A Tesk's entry in the preferences file, read into a document and written from one: its
// file, tile layout, icon overrides, refresh state, alert settings, stored preferences and
// items. An entry read is written back byte for byte; entries of earlier versions read too.
class TeskStateCodec
{
public:
    // A document restored from its entry, or null when the entry names no file of the Tesk
    // folder (which ends with "/").
    static std::unique_ptr<TeskDocument> read(const MarkupNode& entry, StateFormat, std::string_view teskFolder,
        uint32_t now, EngineServices services = {});
    // The entry at the indent, without a line end after it.
    static void write(const TeskDocument&, MarkupWriter&, int indent);

    // An item of the document read from its record in the entry, or null without a title.
    static std::unique_ptr<TeskItem> readItem(TeskDocument&, const MarkupNode& record, uint32_t now);
    // The item's record at the indent, without a line end after it. Texts that the reader would
    // not give back as they are go as character data.
    static void writeItem(const TeskItem&, MarkupWriter&, int indent);

private:
    static TileLayout readLayout(const MarkupNode& entry, StateFormat);
    // Icon overrides, the fresh flag and the last refresh.
    static void readRefreshState(TeskDocument&, const MarkupNode& entry, uint32_t now);
    static void readAlerts(TeskDocument&, const MarkupNode& entry);
    static void readPreferences(TeskDocument&, const MarkupNode& entry);
    static void readItems(TeskDocument&, const MarkupNode& entry, uint32_t now);

    static void writeLayout(const TeskDocument&, MarkupWriter&, int indent);
    static void writeRefreshState(const TeskDocument&, MarkupWriter&, int indent);
    static void writeAlerts(const TeskDocument&, MarkupWriter&, int indent);
    static void writePreferences(const TeskDocument&, MarkupWriter&, int indent);
    static void writeItems(const TeskDocument&, MarkupWriter&, int indent);
};
