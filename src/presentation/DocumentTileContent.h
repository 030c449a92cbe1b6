#pragma once

#include "presentation/TileContent.h"

#include <functional>

class ImageStore;
class TeskDocument;
class TeskItem;

// A Tesk document as the tile painter reads it, its slots' pictures from the run's image
// store (none: a loaded picture cannot be shown). Holds both by reference; made by the tile
// for as long as it paints.
class DocumentTileContent final : public TileContent
{
public:
    // The image store, the tile's line cache and the measure may be null. The measure sizes an
    // item that is not measured yet when the painter asks for its size (under the item lock).
    explicit DocumentTileContent(const TeskDocument&, const ImageStore* images = nullptr,
        TextLineCache* lines = nullptr, std::function<void(TeskItem&)> measure = {});

    bool isFresh() const override;
    bool isAlerting() const override;
    TileSlotContent slot(IconSlotId) const override;
    int queuedJobs() const override;
    // A refresh was asked for and has not started yet.
    bool refreshRequested() const override;
    TileActivity activity() const override;
    std::string loadingText() const override;
    std::string emptyText() const override;

    Lock& itemLock() const override;
    int itemCount() const override;
    TileItemState itemState(int index) const override;
    std::string itemTitle(int index) const override;
    // Measured through the measure when not known yet.
    std::optional<Size> knownItemSize(int index) const override;
    TextLineCache* lineCache() const override { return m_lines; }

private:
    const TeskDocument& m_document;
    const ImageStore* m_images;
    TextLineCache* m_lines;
    std::function<void(TeskItem&)> m_measure;
};
