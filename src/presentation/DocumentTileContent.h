#pragma once

#include "presentation/TileContent.h"

class TeskDocument;

// The tile painter's view of a Tesk document.
class DocumentTileContent final : public TileContent
{
public:
    explicit DocumentTileContent(const TeskDocument&);

    bool isFresh() const override;
    bool isAlerting() const override;
    TileSlotContent slot(IconSlotId) const override;
    int queuedJobs() const override;
    bool refreshRequested() const override;
    TileActivity activity() const override;
    std::string loadingText() const override;
    std::string emptyText() const override;
    Lock& itemLock() const override;
    int itemCount() const override;
    TileItemState itemState(int index) const override;
    std::string itemTitle(int index) const override;

private:
    const TeskDocument& m_document;
};
