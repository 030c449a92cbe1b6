/*
 * Restores a Tesk document from its entry in a parsed markup tree, and writes a document back as
 * that entry. read checks that the named file exists, then fills the document in a fixed order:
 * layout, refresh state, alerts, preferences, items. readItems depends on readAlerts having run,
 * because it switches off the keyword list that readAlerts set while the items are restored. Each
 * item record is scanned once into an ItemRecord, and its texts go to the item with a packing
 * dictionary chosen from its link and its note or extra. write emits the same sections in the same
 * order, holding the preference and item locks while it walks their snapshots.
 */
#include "docs/TeskStateCodec.h"

#include "core/Files.h"
#include "core/Lock.h"
#include "docs/DynamicPreference.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "markup/TagId.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Selects the second argument of __builtin_prefetch: 1 for a line about to be written, 0 for one
// that is only read.
enum class PrefetchFor { Reading, Writing };

// Asks for the line at distance bytes on, through an integer as it may lie outside the object;
// a prefetch never faults.
void prefetchAhead(const void* place, uintptr_t distance, PrefetchFor use = PrefetchFor::Reading)
{
    const auto* ahead = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(place) + distance);
    if (use == PrefetchFor::Writing)
        __builtin_prefetch(ahead, 1);
    else
        __builtin_prefetch(ahead, 0);
}

std::optional<std::string_view> valueOf(const MarkupNode* node)
{
    // A missing node gives nullopt rather than being dereferenced.
    return node ? node->value() : std::nullopt;
}

// The fields of an item's record: the first element of each name counts.
struct ItemRecord
{
    // Each pointer stays null when the record has no element of that tag, and readItem then falls
    // back to a default for that field.
    const MarkupNode* title { nullptr };
    const MarkupNode* link { nullptr };
    const MarkupNode* iid { nullptr };
    const MarkupNode* extra { nullptr };
    const MarkupNode* note { nullptr };
    const MarkupNode* creation { nullptr };
    const MarkupNode* state { nullptr };

    // One pass over the record's children.
    explicit ItemRecord(const MarkupNode& record)
    {
        for (const MarkupNode* child = record.firstChild(); child; child = child->nextSibling()) {
            // slot answers null for any tag outside the seven fields, so unknown children are
            // passed over. The check on *slot keeps the first of any duplicates: of two title
            // elements, the earlier wins. Text children are never taken.
            const MarkupNode** slot = this->slot(child->tag());
            if (slot && !*slot && child->isElement())
                *slot = child;
        }
    }

    // Not const, because it hands out writable addresses of this record's own fields, which the
    // constructor fills.
    const MarkupNode** slot(TagId tag)
    {
        switch (tag) {
        case TagId::title:
            return &title;
        case TagId::link:
            return &link;
        case TagId::iid:
            return &iid;
        case TagId::extra:
            return &extra;
        case TagId::note:
            return &note;
        case TagId::creation:
            return &creation;
        case TagId::state:
            return &state;
        default:
            return nullptr;
        }
    }
};

}

std::unique_ptr<TeskDocument> TeskStateCodec::read(const MarkupNode& entry, StateFormat format,
    std::string_view teskFolder, uint32_t now, EngineServices services)
{
    // With no file element, or a file missing from the Tesk folder, read gives null before any
    // document is made.
    std::optional<std::string> file = entry.textAt(TagId::file);
    if (!file || !fileExists(TeskDocument::pathInFolder(teskFolder, *file)))
        return nullptr;
    auto document = std::make_unique<TeskDocument>(std::move(*file), services);
    // readLayout reads only the entry and the format, so it can run before the steps that need the
    // document's state.
    document->setLayout(readLayout(entry, format));
    readRefreshState(*document, entry, now);
    readAlerts(*document, entry);
    readPreferences(*document, entry);
    // Items come last, because readItems switches off the keyword list that readAlerts set while
    // the items are restored.
    readItems(*document, entry, now);
    return document;
}

TileLayout TeskStateCodec::readLayout(const MarkupNode& entry, StateFormat format)
{
    // Earlier versions counted columns from 1.
    int32_t shift = format == StateFormat::Earlier ? 1 : 0;
    TileLayout layout;
    layout.nx = entry.intAt(0, TagId::nx) - shift;
    layout.ny = entry.intAt(0, TagId::ny);
    layout.nw = static_cast<uint32_t>(entry.intAt(0, TagId::nw));
    layout.nh = static_cast<uint32_t>(entry.intAt(0, TagId::nh));
    layout.zx = entry.intAt(0, TagId::zx) - shift;
    layout.zy = entry.intAt(0, TagId::zy);
    layout.zw = static_cast<uint32_t>(entry.intAt(0, TagId::zw));
    // A missing or zero small width falls back to the normal width, and to 7 when that is zero
    // too. For example, nw 5 with zw 0 gives zw 5.
    if (layout.zw == 0)
        layout.zw = layout.nw ? layout.nw : 7;
    layout.zh = static_cast<uint32_t>(entry.intAt(0, TagId::zh));
    // The same fallback applies to the small height, with 2 as the last resort.
    if (layout.zh == 0)
        layout.zh = layout.nh ? layout.nh : 2;
    return layout;
}

void TeskStateCodec::readRefreshState(TeskDocument& document, const MarkupNode& entry, uint32_t now)
{
    // An absent fresh element reads as false, and absent overrides reach setIconOverride as
    // nullopt.
    document.m_fresh = entry.boolAt(false, TagId::fresh);
    std::optional<std::string> overrideA = entry.textAt(TagId::aoverride);
    std::optional<std::string> overrideB = entry.textAt(TagId::boverride);
    document.pictures().setIconOverride(
        IconSlotId::A, overrideA ? std::optional<std::string_view>(*overrideA) : std::nullopt);
    document.pictures().setIconOverride(
        IconSlotId::B, overrideB ? std::optional<std::string_view>(*overrideB) : std::nullopt);

    // An absent lastrefresh reads as 0, which the branch below treats as never refreshed.
    uint32_t lastRefresh = entry.unsignedAt(0, TagId::lastrefresh);
    // A stored time later than now is taken as now, so the subtraction of the last refresh from
    // now stays in range.
    if (lastRefresh > now)
        lastRefresh = now;
    // Without a time the Tesk is due at once.
    if (lastRefresh == 0)
        lastRefresh = now - document.m_refreshMinutes * 120;
    document.m_lastRefresh = lastRefresh;
}

void TeskStateCodec::readAlerts(TeskDocument& document, const MarkupNode& entry)
{
    // An empty keyword list is kept as such, so that the entry is written back as it was.
    if (entry.find({ TagId::alerts, TagId::keywords }))
        document.alertRules().setKeywords(
            entry.textAt({ TagId::alerts, TagId::keywords }).value_or(std::string()));
    // Missing flags read as false, matching writeAlerts, which writes each flag only when it is
    // set.
    document.m_alertRules.setAlertOnNew(entry.boolAt(false, { TagId::alerts, TagId::newdata }));
    document.m_alertRules.setAlertOnChanged(entry.boolAt(false, { TagId::alerts, TagId::changeddata }));
}

void TeskStateCodec::readPreferences(TeskDocument& document, const MarkupNode& entry)
{
    // A stored empty value is an empty element: it reads back as the empty text.
    for (const MarkupNode* pref = entry.find({ TagId::dynprefs, TagId::pref });
         pref && pref->tag() == TagId::pref; pref = pref->nextSibling()) {
        std::optional<std::string> name = pref->textAt(TagId::name);
        // A pref needs both a name text and a value element; if either is missing, the pref is
        // dropped.
        if (name && pref->find(TagId::value))
            document.m_dynamicPreferences.restore(
                std::move(*name), pref->textAt(TagId::value).value_or(std::string()));
    }
}

void TeskStateCodec::readItems(TeskDocument& document, const MarkupNode& entry, uint32_t now)
{
    // Restored items never alert.
    KeywordList* keywords = document.m_alertRules.keywords();
    // keywords is fetched once, so the same list is switched back on after the loop. A document
    // without a list skips both calls.
    if (keywords)
        keywords->setEnabled(false);
    for (const MarkupNode* element = entry.find({ TagId::items, TagId::item });
         element && element->tag() == TagId::item; element = element->nextSibling()) {
        // A parsed tree's nodes lie in document order: the records ahead are fetched early.
        for (uintptr_t ahead = 1024; ahead < 1280; ahead += 64)
            prefetchAhead(element, ahead);
        // A record without a title gives null and is skipped, so one such record does not end the
        // walk.
        if (std::unique_ptr<TeskItem> item = readItem(document, *element, now))
            document.m_items.restore(std::move(item));
    }
    if (keywords)
        keywords->setEnabled(true);
}

std::unique_ptr<TeskItem> TeskStateCodec::readItem(
    TeskDocument& document, const MarkupNode& record, uint32_t now)
{
    const ItemRecord fields(record);
    std::optional<std::string_view> titleText = valueOf(fields.title);
    // The title is the only required field.
    if (!titleText)
        return nullptr;
    // The next records' texts lie further on in the parsed buffer.
    prefetchAhead(titleText->data(), 512);
    prefetchAhead(titleText->data(), 576);
    // A missing creation element reads as 0. A creation time after now is clamped to now, as the
    // last refresh is.
    uint32_t created = fields.creation ? fields.creation->unsignedValue(0) : 0;
    auto item = std::make_unique<TeskItem>(document, created > now ? now : created);
    // Restored items mostly come one after another from fresh memory: the next ones' lines are
    // fetched for writing early.
    prefetchAhead(item.get(), 1024, PrefetchFor::Writing);
    ItemTexts::Values texts;
    texts[ItemTexts::Title] = titleText;
    texts[ItemTexts::Link] = valueOf(fields.link);
    texts[ItemTexts::Iid] = valueOf(fields.iid);
    texts[ItemTexts::Note] = valueOf(fields.note);
    texts[ItemTexts::Extra] = valueOf(fields.extra);
    // The note is the long text whenever the record has a note element; only without one does the
    // extra stand in. With both present, the link and the note pick the dictionary.
    const std::optional<std::string_view> longText
        = fields.note ? texts[ItemTexts::Note] : texts[ItemTexts::Extra];
    // assign receives every text, including nullopt for missing fields, together with the
    // dictionary that packingDictionary chose from the link and the long text.
    item->m_texts.assign(texts, document.m_items.packingDictionary(texts[ItemTexts::Link], longText));
    // No other thread sees the item yet: a plain store, without the fence of a shared one.
    item->m_state.store(
        static_cast<uint32_t>(fields.state ? fields.state->intValue(0) : 0), std::memory_order_relaxed);
    return item;
}

void TeskStateCodec::write(const TeskDocument& document, MarkupWriter& writer, int indent)
{
    // The sections follow the order in which read restores them. The closing tag is written as
    // plain text, so no line end follows it.
    writer.openElement(indent, "tesk");
    writer.writeElement(indent + 1, "file", document.fileName());
    writeLayout(document, writer, indent + 1);
    writeRefreshState(document, writer, indent + 1);
    writeAlerts(document, writer, indent + 1);
    writePreferences(document, writer, indent + 1);
    writeItems(document, writer, indent + 1);
    writer.indent(indent);
    writer.writeText("</tesk>");
}

void TeskStateCodec::writeLayout(const TeskDocument& document, MarkupWriter& writer, int indent)
{
    // All on one line.
    const TileLayout layout = document.layout();
    writer.indent(indent);
    writer.writeInlineInt("nx", layout.nx);
    writer.writeInlineInt("ny", layout.ny);
    writer.writeInlineUnsigned("nw", layout.nw);
    writer.writeInlineUnsigned("nh", layout.nh);
    writer.writeInlineInt("zx", layout.zx);
    writer.writeInlineInt("zy", layout.zy);
    writer.writeInlineUnsigned("zw", layout.zw);
    writer.writeInlineUnsigned("zh", layout.zh);
    writer.newline();
}

void TeskStateCodec::writeRefreshState(const TeskDocument& document, MarkupWriter& writer, int indent)
{
    // tesklocation is written only when teskLocation has a value, and read does not look at it.
    if (std::optional<std::string> location = document.teskLocation())
        writer.writeElement(indent, "tesklocation", *location);
    // Both overrides are written every time, whatever overrideText gives.
    writer.writeElement(indent, "aoverride", document.pictures().overrideText(IconSlotId::A));
    writer.writeElement(indent, "boverride", document.pictures().overrideText(IconSlotId::B));
    TileView* tile = document.m_tile;
    // With a tile, the shown state comes from the tile; without one, it comes from the atomic flag
    // kept for documents without a tile. read does not restore it.
    writer.writeBoolElement(indent, "visible", tile ? tile->isShown() : document.m_shownWithoutTile.load());
    writer.writeBoolElement(indent, "fresh", document.m_fresh);
    writer.writeUnsignedElement(indent, "lastrefresh", document.m_lastRefresh);
}

void TeskStateCodec::writeAlerts(const TeskDocument& document, MarkupWriter& writer, int indent)
{
    const AlertRules& rules = document.m_alertRules;
    const KeywordList* keywords = rules.keywords();
    // With no keyword list and both flags off, the alerts element is left out entirely, which
    // readAlerts reads back as the same flags.
    if (!keywords && !rules.alertOnNew() && !rules.alertOnChanged())
        return;
    writer.openElement(indent, "alerts");
    if (keywords)
        writer.writeElement(indent + 1, "keywords", keywords->text());
    if (rules.alertOnNew())
        writer.writeBoolElement(indent + 1, "newdata", true);
    if (rules.alertOnChanged())
        writer.writeBoolElement(indent + 1, "changeddata", true);
    writer.closeElement(indent, "alerts");
}

void TeskStateCodec::writePreferences(const TeskDocument& document, MarkupWriter& writer, int indent)
{
    // The preferences lock is held from the snapshot until the closing tag is written.
    std::lock_guard guard(document.m_dynamicPreferences.lock());
    const std::vector<const DynamicPreference*> preferences = document.m_dynamicPreferences.snapshot();
    // With no preferences, no dynprefs element is written, and readPreferences then restores none.
    if (preferences.empty())
        return;
    writer.openElement(indent, "dynprefs");
    for (const DynamicPreference* preference : preferences) {
        // One line each.
        writer.indent(indent + 1);
        writer.writeText("<pref>");
        writer.writeInlineElement("name", preference->name);
        writer.writeInlineElement("value", preference->value);
        writer.writeText("</pref>");
        writer.newline();
    }
    writer.closeElement(indent, "dynprefs");
}

void TeskStateCodec::writeItems(const TeskDocument& document, MarkupWriter& writer, int indent)
{
    const ItemList& items = document.m_items;
    // The item lock and the removed list's lock are both held for the whole items element, taken
    // in this order.
    std::lock_guard visible(items.itemLock());
    std::lock_guard removed(items.removed().lock());
    writer.openElement(indent, "items");
    // Visible items are written first, then removed ones, all as plain item records in one items
    // element. readItems passes every record to the same restore call.
    for (const ItemSequence* list : { &items.visible(), &items.removed() }) {
        for (const TeskItem* item : list->snapshot()) {
            writeItem(*item, writer, indent + 1);
            writer.newline();
        }
    }
    writer.closeElement(indent, "items");
}

void TeskStateCodec::writeItem(const TeskItem& item, MarkupWriter& writer, int indent)
{
    std::lock_guard guard(item.m_owner.itemLock());
    const ItemTexts& texts = item.m_texts;
    const std::string_view dictionary = item.m_owner.items().packingDictionary();
    writer.openElement(indent, "item");
    // Title and iid are read through view. The link, extra and note go through get with the list's
    // packing dictionary and come back as built strings.
    if (std::optional<std::string_view> title = texts.view(ItemTexts::Title))
        writer.writeElement(indent + 1, "title", *title);
    if (std::optional<std::string> link = texts.get(ItemTexts::Link, dictionary))
        writer.writeElement(indent + 1, "link", *link);
    if (std::optional<std::string_view> iid = texts.view(ItemTexts::Iid))
        writer.writeElement(indent + 1, "iid", *iid);
    if (std::optional<std::string> extra = texts.get(ItemTexts::Extra, dictionary))
        writer.writeElement(indent + 1, "extra", *extra);
    // A note of several lines goes as character data, so that its line ends come back as they
    // were.
    if (std::optional<std::string> note = texts.get(ItemTexts::Note, dictionary))
        writer.writeMultilineElement(indent + 1, "note", *note);
    // A zero state is left out, and readItem restores a missing state as 0.
    if (uint32_t state = item.m_state)
        writer.writeUnsignedElement(indent + 1, "state", state);
    // Creation is always written, so readItem never falls back to 0 for an item written here.
    writer.writeUnsignedElement(indent + 1, "creation", item.m_creation);
    writer.indent(indent);
    writer.writeText("</item>");
}
