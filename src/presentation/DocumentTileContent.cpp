/*
 * Answers the tile painter's questions by reading a Tesk document and its visible items directly;
 * it keeps nothing of its own beyond the references and the optional measure. A slot's content is
 * chosen by the icon slot's picture state first and by its text second. Item queries take an index
 * into the visible items, and an index that yields no item reads as a hidden, untitled, unsized
 * item. Callers such as the plain renderer hold itemLock while walking the items.
 */
#include "presentation/DocumentTileContent.h"

#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "gfx/Image.h"
#include "gfx/ImageStore.h"
#include "script/TeskScriptRuntime.h"

DocumentTileContent::DocumentTileContent(const TeskDocument& document, const ImageStore* images,
    TextLineCache* lines, std::function<void(TeskItem&)> measure)
    : m_document(document)
    , m_images(images)
    , m_lines(lines)
    , m_measure(std::move(measure))
{ }

bool DocumentTileContent::isFresh() const
{
    return m_document.isFresh();
}

bool DocumentTileContent::isAlerting() const
{
    return m_document.alerting();
}

TileSlotContent DocumentTileContent::slot(IconSlotId which) const
{
    const IconSlot& slot = m_document.pictures().iconSlot(which);
    TileSlotContent content;
    // An empty slot returns the default-constructed content unchanged.
    if (slot.isEmpty())
        return content;
    switch (slot.pictureState()) {
    case PictureState::Loading:
        content.kind = TileSlotContent::Kind::Downloading;
        return content;
    case PictureState::Loaded:
        // A picture the store does not hold cannot be shown: the failed page stands in.
        content.picture = m_images ? m_images->picture(slot.imageKey()) : nullptr;
        content.kind = content.picture ? TileSlotContent::Kind::Picture : TileSlotContent::Kind::Failed;
        return content;
    case PictureState::Failed:
        content.kind = TileSlotContent::Kind::Failed;
        return content;
    // With no picture state, control falls through to the slot's text.
    case PictureState::None:
        break;
    }
    if (std::optional<std::string> text = slot.text()) {
        content.kind = TileSlotContent::Kind::Text;
        content.text = std::move(*text);
        return content;
    }
    // Neither picture nor text: the value changed while it was read.
    content.kind = TileSlotContent::Kind::Failed;
    return content;
}

int DocumentTileContent::queuedJobs() const
{
    TeskScriptRuntime* runtime = TeskScriptRuntime::of(m_document);
    // A document without a script runtime reports zero queued jobs, so the plain renderer shows
    // the empty text rather than the loading text.
    return runtime ? static_cast<int>(runtime->jobs().count()) : 0;
}

bool DocumentTileContent::refreshRequested() const
{
    // Any non-zero countdown counts as a pending refresh.
    return m_document.countdown() != 0;
}

TileActivity DocumentTileContent::activity() const
{
    return static_cast<TileActivity>(m_document.activity());
}

std::string DocumentTileContent::loadingText() const
{
    return m_document.loadingText();
}

std::string DocumentTileContent::emptyText() const
{
    return m_document.noDataText();
}

Lock& DocumentTileContent::itemLock() const
{
    return m_document.itemLock();
}

int DocumentTileContent::itemCount() const
{
    return static_cast<int>(m_document.visibleItems().count());
}

TileItemState DocumentTileContent::itemState(int index) const
{
    const TeskItem* item = m_document.visibleItems().at(static_cast<uint32_t>(index));
    // A missing item reads as hidden, so painters skip it.
    if (!item)
        return { .hidden = true };
    // An item shows bold while it is alerting.
    return { .hidden = item->hidden(), .visited = item->visited(), .bold = item->alerting() };
}

std::optional<Size> DocumentTileContent::knownItemSize(int index) const
{
    TeskItem* item = m_document.visibleItems().at(static_cast<uint32_t>(index));
    // The measure runs only when the size is not valid yet and a measure was given. Validity is
    // checked again afterwards, so a measure that leaves the item unsized still yields none.
    if (item && !item->sizeValid() && m_measure)
        m_measure(*item);
    if (!item || !item->sizeValid())
        return std::nullopt;
    TeskItem::Size size = item->size();
    return Size { size.width, size.height };
}

std::string DocumentTileContent::itemTitle(int index) const
{
    const TeskItem* item = m_document.visibleItems().at(static_cast<uint32_t>(index));
    if (!item)
        return {};
    // An untitled item gives an empty string.
    return item->title().value_or(std::string());
}
