#pragma once

#include "docs/TileView.h"

#include "gfx/Size.h"

#include <memory>
#include <optional>
#include <string>

class Image;
class Lock;
class TextLineCache;

// The refresh activity a tile shows.
enum class TileActivity : unsigned char { Idle = 0, Waiting = 1, Running = 2, RunningLong = 3 };

// What an icon slot shows at the moment.
struct TileSlotContent
{
    enum class Kind : unsigned char {
        Absent, // nothing was given
        Downloading, // its picture is on the way: the query page stands in
        Picture,
        Text,
        Failed, // its picture could not be loaded
    };
    Kind kind { Kind::Absent };
    std::shared_ptr<const Image> picture;
    std::string text;
};

// One item as the painter sees it.
struct TileItemState
{
    bool hidden { false };
    bool visited { false };
    // Alerting items are drawn in the bold font.
    bool bold { false };
};

// What the tile painter reads of a Tesk. It keeps the painter apart from the document's
// internals: the presentation implements it over a TeskDocument, tests with plain values.
// Called on the user-interface thread; the item calls only while itemLock() is held.
class TileContent
{
public:
    virtual ~TileContent() = default;

    // Which colour set of the skin: fresh or stale.
    virtual bool isFresh() const = 0;
    // An alerting Tesk shows the skin's brightened band.
    virtual bool isAlerting() const = 0;
    virtual TileSlotContent slot(IconSlotId) const = 0;
    virtual int queuedJobs() const = 0;
    virtual bool refreshRequested() const = 0;
    virtual TileActivity activity() const = 0;
    virtual std::string loadingText() const = 0;
    virtual std::string emptyText() const = 0;

    // The visible item list, walked under its lock.
    virtual Lock& itemLock() const = 0;
    virtual int itemCount() const = 0;
    virtual TileItemState itemState(int index) const = 0;
    virtual std::string itemTitle(int index) const = 0;
    // The item's size in the painter's item font (bold for an alerting item) when it was
    // measured since its title and font last changed; the painter measures the rest itself.
    virtual std::optional<Size> knownItemSize(int) const { return std::nullopt; }
    // Where the painter keeps the item lines it laid out between paints of the same tile; none:
    // every line is laid out at each paint.
    virtual TextLineCache* lineCache() const { return nullptr; }
};
