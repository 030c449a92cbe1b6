/*
 * Checks that DocumentTileContent hands the painter what a TeskDocument holds: its freshness and
 * alert flags, each visible item's title and state, its icon slots, its activity and its texts.
 * Each test builds a document, fills it through its own setters, and then reads it back through a
 * DocumentTileContent made on it. Item reads happen while the content's itemLock is held. Two of
 * the tests give the content an ImageStore or a measuring callback, which changes what it can
 * report for pictures and item sizes.
 */
#include "presentation/DocumentTileContent.h"

#include "core/Lock.h"
#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "gfx/Image.h"
#include "gfx/ImageStore.h"
#include "net/DownloadCache.h"
#include "support/TemporaryFolder.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// The item is built on the document and titled through setTitleAsRead before the document takes
// ownership of it.
void addTitled(TeskDocument& document, const char* title)
{
    auto item = std::make_unique<TeskItem>(document);
    item->setTitleAsRead(title);
    document.addItem(std::move(item));
}

// Encodes a solid green picture of the given size as PNG bytes, ready to store in a download
// cache.
std::string encodedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace

TEST(DocumentTileContent, ReadsTheItemsFlagsAndTitlesOfTheDocument)
{
    TeskDocument document("a.tesk");
    for (const char* title : { "first", "second", "third" })
        addTitled(document, title);
    document.visibleItems().at(0)->setVisited(true);
    document.visibleItems().at(1)->setHidden(true);
    document.visibleItems().at(2)->setAlerting(true);
    // One alerting item is enough to make the whole content alert, while freshness comes from the
    // document's own flag.
    document.setFresh(false);

    DocumentTileContent content(document);
    EXPECT_FALSE(content.isFresh());
    EXPECT_TRUE(content.isAlerting());
    std::lock_guard guard(content.itemLock());
    ASSERT_EQ(content.itemCount(), 3);
    EXPECT_EQ(content.itemTitle(0), "first");
    EXPECT_EQ(content.itemTitle(2), "third");
    // Each flag maps onto its own state field; an alerting item shows as bold.
    const TileItemState states[] = { content.itemState(0), content.itemState(1), content.itemState(2) };
    EXPECT_TRUE(states[0].visited && !states[0].hidden && !states[0].bold);
    EXPECT_TRUE(states[1].hidden && !states[1].visited);
    EXPECT_TRUE(states[2].bold && !states[2].visited && !states[2].hidden);
    // Past the end: nothing to draw.
    EXPECT_TRUE(content.itemState(3).hidden);
    EXPECT_EQ(content.itemTitle(3), "");
}

TEST(DocumentTileContent, TellsTheSlotsApart)
{
    using Kind = TileSlotContent::Kind;
    const struct
    {
        std::optional<std::string_view> value;
        Kind kind;
        std::string text;
    } cases[] = {
        { std::nullopt, Kind::Absent, "" },
        { "AB", Kind::Text, "AB" },
        // Neither in the download cache nor on its way (no pool): the picture failed.
        { "http://127.0.0.1:9/icon.png", Kind::Failed, "" },
    };
    for (const auto& c : cases) {
        TeskDocument document("a.tesk");
        // Each case sets slot B to a different override, from no value to a plain text to an
        // address.
        document.pictures().setIconOverride(IconSlotId::B, c.value);
        DocumentTileContent content(document);
        const TileSlotContent slot = content.slot(IconSlotId::B);
        EXPECT_EQ(slot.kind, c.kind) << c.value.value_or("none");
        EXPECT_EQ(slot.text, c.text);
        EXPECT_EQ(slot.picture, nullptr);
    }
}

TEST(DocumentTileContent, ShowsTheStoresPictureOfALoadedSlot)
{
    using Kind = TileSlotContent::Kind;
    TemporaryFolder cacheFolder;
    DownloadCache cache(cacheFolder.path());
    ImageStore store;
    const std::string url = "http://127.0.0.1:9/icon.png";
    cache.store(url, encodedImage(32, 32));
    // Decoded from the cache at once, into the store.
    TeskDocument document("a.tesk", { nullptr, nullptr, nullptr, &cache, &store });
    document.pictures().setIconOverride(IconSlotId::A, url);

    // With the store given, a slot whose picture has loaded reports it as a picture. The 32 by 32
    // source comes back at 16 by 16.
    const TileSlotContent shown = DocumentTileContent(document, &store).slot(IconSlotId::A);
    EXPECT_EQ(shown.kind, Kind::Picture);
    ASSERT_NE(shown.picture, nullptr);
    EXPECT_EQ(shown.picture, store.picture(document.pictures().iconSlot(IconSlotId::A).imageKey()));
    EXPECT_EQ(shown.picture->size(), (Size { 16, 16 }));
    // Without the store the loaded picture cannot be drawn: the failed page stands in.
    const TileSlotContent unseen = DocumentTileContent(document).slot(IconSlotId::A);
    EXPECT_EQ(unseen.kind, Kind::Failed);
    EXPECT_EQ(unseen.picture, nullptr);
}

TEST(DocumentTileContent, AnIdleDocumentShowsItsTextsAndNoActivity)
{
    TeskDocument document("a.tesk");
    DocumentTileContent content(document);
    EXPECT_EQ(content.queuedJobs(), 0);
    EXPECT_FALSE(content.refreshRequested());
    EXPECT_EQ(content.activity(), TileActivity::Idle);
    EXPECT_EQ(content.loadingText(), document.loadingText());
    EXPECT_EQ(content.emptyText(), document.noDataText());
    // The content reads the document live, so a countdown set afterwards shows up at once.
    document.setCountdown(3);
    EXPECT_TRUE(content.refreshRequested());
}

TEST(DocumentTileContent, KnowsAnItemsSizeOnlyWhileItsMeasureStillHolds)
{
    TeskDocument document("sizes.tesk");
    addTitled(document, "headline");
    DocumentTileContent content(document);
    std::lock_guard guard(content.itemLock());
    TeskItem* item = document.visibleItems().at(0);
    // An item has no known size until something measures it.
    EXPECT_EQ(content.knownItemSize(0), std::nullopt);

    item->setSize({ 57, 13 });
    EXPECT_EQ(content.knownItemSize(0), (Size { 57, 13 }));

    // A new title or the bold font of an alert needs a new measure.
    item->setTitle("a longer headline");
    EXPECT_EQ(content.knownItemSize(0), std::nullopt);
    item->setSize({ 90, 13 });
    item->setAlerting(true);
    EXPECT_EQ(content.knownItemSize(0), std::nullopt);
    // An index past the last item also yields no size.
    EXPECT_EQ(content.knownItemSize(5), std::nullopt);
}

TEST(DocumentTileContent, MeasuresAnItemThePainterAsksForOnceWhenGivenAMeasure)
{
    TeskDocument document("lazy.tesk");
    addTitled(document, "headline");
    addTitled(document, "another headline");
    std::vector<std::string> measured;
    // The callback records each measured title and sets its size to 6 pixels per character by 13
    // pixels.
    DocumentTileContent content(document, nullptr, nullptr, [&measured](TeskItem& item) {
        measured.push_back(item.title().value_or(""));
        item.setSize({ 6 * static_cast<int>(measured.back().size()), 13 });
    });
    std::lock_guard guard(content.itemLock());
    // "another headline" has 16 characters, so its size is 16 * 6 = 96 by 13. The second query
    // finds that size already set and does not measure again.
    EXPECT_EQ(content.knownItemSize(1), (Size { 96, 13 }));
    EXPECT_EQ(content.knownItemSize(1), (Size { 96, 13 }));
    EXPECT_EQ(measured, std::vector<std::string> { "another headline" });
    // Index 2 is past the two items: no size, and no call to the measure.
    EXPECT_EQ(content.knownItemSize(2), std::nullopt);
    EXPECT_EQ(measured.size(), 1u);
}
