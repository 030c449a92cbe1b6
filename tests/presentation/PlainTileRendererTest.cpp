/*
 * Paints a PlainTileRenderer onto a 182 by 52 image from a fixed TileContent (fresh, idle, no
 * slots or jobs) whose items come from a list. It checks the unread figures the paint answers, the
 * black frame, the white face, and that dark text appears in the item area.
 */
#include "presentation/PlainTileRenderer.h"

#include "core/Lock.h"
#include "gfx/DrawSurface.h"
#include "presentation/TileContent.h"
#include "presentation/TileResources.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the item list varies; everything else answers constants, and itemState and itemTitle index
// items without bounds checks.
class ListContent final : public TileContent
{
public:
    struct Entry
    {
        std::string title;
        TileItemState state;
    };
    std::vector<Entry> items;

    bool isFresh() const override { return true; }
    bool isAlerting() const override { return false; }
    TileSlotContent slot(IconSlotId) const override { return {}; }
    int queuedJobs() const override { return 0; }
    bool refreshRequested() const override { return false; }
    TileActivity activity() const override { return TileActivity::Idle; }
    std::string loadingText() const override { return "Loading..."; }
    std::string emptyText() const override { return "No Data."; }
    Lock& itemLock() const override { return m_lock; }
    int itemCount() const override { return static_cast<int>(items.size()); }
    TileItemState itemState(int index) const override { return items[index].state; }
    std::string itemTitle(int index) const override { return items[index].title; }

private:
    // mutable so that the const itemLock can hand out a non-const reference.
    mutable Lock m_lock;
};

// Pixels darker than the face in the item area right of the icon column: text was drawn.
int darkPixels(const QImage& image, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        // Starting at x 27 skips the icon column, and stopping 2 short of the width leaves the
        // frame out. A grey level under 200 counts as ink.
        for (int x = 27; x < image.width() - 2; ++x)
            count += qGray(image.pixel(x, y)) < 200;
    }
    return count;
}

TEST(PlainTileRenderer, DrawsTheShownItemsAndCountsTheUnreadOnes)
{
    TileResources resources;
    PlainTileRenderer renderer(resources);
    struct Case
    {
        std::vector<ListContent::Entry> items;
        bool hasUnread;
        int unread;
    };
    // By the expected counts, an item like "New" counts as unread, "Read" does not, and "Gone"
    // does not count even with its second flag clear. The empty list must still draw its status
    // text.
    const Case cases[] = {
        { { { "Read", { false, true, false } }, { "New", { false, false, false } } }, true, 1 },
        { { { "Read", { false, true, false } }, { "Gone", { true, false, false } } }, false, 0 },
        { {}, false, 0 },
    };
    for (const Case& c : cases) {
        ListContent content;
        content.items = c.items;
        QImage image(182, 52, QImage::Format_ARGB32_Premultiplied);
        // Red ground: any pixel the renderer leaves unpainted fails the frame or face checks.
        image.fill(Qt::red);
        TilePaintResult result;
        {
            QPainter painter(&image);
            DrawSurface surface(painter);
            result = renderer.paint(surface, 0, 0, 182, 52, content, TileAppearance {});
        }
        EXPECT_EQ(result.hasUnread, c.hasUnread);
        EXPECT_EQ(result.unreadCount, c.unread);
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << "the frame";
        EXPECT_EQ(image.pixel(100, 48), qRgb(255, 255, 255)) << "the face";
        EXPECT_GT(darkPixels(image, 7, 20), 0) << "the first row or the status text";
    }
}

}
