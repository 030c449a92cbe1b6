#include "presentation/DocumentTileContent.h"

#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "gfx/Image.h"

DocumentTileContent::DocumentTileContent(const TeskDocument& document)
    : m_document(document)
{ }

bool DocumentTileContent::isFresh() const
{
    return m_document.isFresh();
}

bool DocumentTileContent::isAlerting() const
{
    return m_document.alerting();
}

TileSlotContent DocumentTileContent::slot(IconSlotId id) const
{
    const IconSlot& slot = m_document.iconSlot(id);
    TileSlotContent content;
    if (slot.isDownloading()) {
        content.kind = TileSlotContent::Kind::Downloading;
        return content;
    }
    QImage image = slot.image();
    if (!image.isNull()) {
        content.kind = TileSlotContent::Kind::Picture;
        content.picture = std::make_shared<const Image>(image);
        return content;
    }
    if (std::optional<std::string> text = slot.text()) {
        content.kind = TileSlotContent::Kind::Text;
        content.text = *text;
        return content;
    }
    if (slot.url())
        content.kind = TileSlotContent::Kind::Failed;
    return content;
}

int DocumentTileContent::queuedJobs() const
{
    return static_cast<int>(m_document.scriptJobs().count());
}

bool DocumentTileContent::refreshRequested() const
{
    return m_document.countdown() > 0;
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
    TeskItem* item = m_document.visibleItems().at(index);
    if (!item)
        return { true, true, false };
    return { item->hidden(), item->visited(), item->alerting() };
}

std::string DocumentTileContent::itemTitle(int index) const
{
    TeskItem* item = m_document.visibleItems().at(index);
    return item ? item->title().value_or("") : std::string();
}
