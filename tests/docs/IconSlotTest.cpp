#include "FakeTile.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include "core/JobPool.h"
#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "net/DownloadCache.h"
#include "support/HttpTestServer.h"
#include "support/PoolOrder.h"
#include "support/WatchdogRunner.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <QBuffer>
#include <QImage>

namespace {

std::string encodedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class IconDownloads : public testing::Test
{
protected:
    IconDownloads()
        : cache(cacheFolder.path())
        , pool(0)
    {
        pool.addThread(JobKind::Download);
        document.setTile(&tile);
    }
    ~IconDownloads() override { document.setTile(nullptr); }

    EngineServices services() { return { &pool, nullptr, nullptr, &cache }; }

    WatchdogRunner watchdog;
    TemporaryFolder cacheFolder;
    DownloadCache cache;
    HttpTestServer server;
    JobPool pool;
    FakeTile tile;
    TeskDocument document { "a.tesk", services() };
};

TEST_F(IconDownloads, AnOverrideURLIsDownloadedScaledAndShown)
{
    server.setReply("/icon.png", TestReply::ok(encodedImage(40, 20)));
    document.setIconOverride(IconSlotId::A, server.url("/icon.png"));
    IconSlot& slot = document.iconSlot(IconSlotId::A);
    ASSERT_TRUE(eventually([&] { return !slot.image().isNull(); }));
    EXPECT_EQ(slot.image().size(), QSize(16, 8));
    EXPECT_FALSE(slot.isDownloading());
    EXPECT_EQ(document.overrideText(IconSlotId::A), server.url("/icon.png"));
    EXPECT_TRUE(eventually([&] { return tile.repaints >= 2; }));

    // The cache now holds it: a second document shows it without asking the server.
    TeskDocument other("b.tesk", services());
    other.setIconOverride(IconSlotId::B, server.url("/icon.png"));
    EXPECT_EQ(other.iconSlot(IconSlotId::B).image().size(), QSize(16, 8));
    EXPECT_EQ(server.hits("/icon.png"), 1);
}

TEST_F(IconDownloads, ADownloadThatEndsAfterANewValueIsDropped)
{
    server.setReply("/slow.png",
        TestReply { TestReply::ok(encodedImage(16, 16)).bytes, false, std::chrono::milliseconds(300) });
    document.setIconOverride(IconSlotId::B, server.url("/slow.png"));
    EXPECT_TRUE(document.iconSlot(IconSlotId::B).isDownloading());
    ASSERT_TRUE(server.waitForRequests(1));
    document.setIconOverride(IconSlotId::B, "42");
    ASSERT_TRUE(jobsPostedBeforeHaveRun(pool, JobKind::Download));
    EXPECT_TRUE(document.iconSlot(IconSlotId::B).image().isNull());
    EXPECT_EQ(document.iconSlot(IconSlotId::B).text(), "42");
}

TEST_F(IconDownloads, CachedBytesThatAreNoImageAreRemovedFromTheCache)
{
    std::string url = server.url("/broken.gif");
    cache.store(url, "not an image");
    document.setIconOverride(IconSlotId::A, url);
    EXPECT_TRUE(document.iconSlot(IconSlotId::A).image().isNull());
    EXPECT_FALSE(document.iconSlot(IconSlotId::A).isDownloading());
    EXPECT_FALSE(cache.lookup(url));
    EXPECT_EQ(server.hits(), 0);
}

TEST_F(IconDownloads, AnErrorPageLeavesTheSlotWithoutImage)
{
    server.setReply("/missing.gif", TestReply::status(404, "Not Found", "<html>no</html>"));
    document.setIconOverride(IconSlotId::A, server.url("/missing.gif"));
    ASSERT_TRUE(eventually([&] { return !document.iconSlot(IconSlotId::A).isDownloading(); }));
    EXPECT_TRUE(document.iconSlot(IconSlotId::A).image().isNull());
    EXPECT_FALSE(cache.lookup(server.url("/missing.gif")));
}

TEST_F(IconDownloads, DestroyingADocumentWaitsForADownloadStillReportingToIt)
{
    server.setReply("/missing.gif", TestReply::status(404, "Not Found", "<html>no</html>"));
    auto doomed = std::make_unique<TeskDocument>("d.tesk", services());
    FakeTile doomedTile;
    doomed->setTile(&doomedTile);
    const std::thread::id testThread = std::this_thread::get_id();
    std::promise<void> destroyed;
    std::future<void> destruction = destroyed.get_future();
    std::thread destroyer;
    std::atomic<bool> reported { false };
    bool destroyedDuringReport = false;
    // Inside the slot's report, on the download thread, the document goes from elsewhere.
    doomedTile.onRepaint = [&] {
        if (std::this_thread::get_id() == testThread || destroyer.joinable())
            return;
        destroyer = std::thread([&] {
            doomed.reset();
            destroyed.set_value();
        });
        destroyedDuringReport
            = destruction.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
        reported = true;
    };
    doomed->setIconOverride(IconSlotId::A, server.url("/missing.gif"));
    ASSERT_TRUE(eventually([&] { return reported.load(); }));
    destruction.wait();
    destroyer.join();
    EXPECT_FALSE(destroyedDuringReport);
}

TEST_F(IconDownloads, TheFilesBannerIsDownloadedToFitItsBox)
{
    TemporaryFolder teskFolder;
    server.setReply("/banner.png", TestReply::ok(encodedImage(468, 60)));
    server.setReply("/icon.png", TestReply::ok(encodedImage(32, 32)));
    teskFolder.write("a.tesk",
        "<tesk><locations><banner>" + server.url("/banner.png") + "</banner><icon>" + server.url("/icon.png")
            + "</icon></locations></tesk>");
    ASSERT_TRUE(document.loadFile(teskFolder.path() + "/"));
    ASSERT_TRUE(eventually([&] { return !document.banner().isNull(); }));
    EXPECT_EQ(document.banner().size(), QSize(234, 30));
    ASSERT_TRUE(eventually([&] { return !document.iconSlot(IconSlotId::A).image().isNull(); }));
    EXPECT_EQ(document.iconSlot(IconSlotId::A).image().size(), QSize(16, 16));
}

TEST_F(IconDownloads, ADocumentDestroyedDuringItsDownloadsIsNeverCalledBack)
{
    server.setReply("/slow.png",
        TestReply { TestReply::ok(encodedImage(16, 16)).bytes, false, std::chrono::milliseconds(300) });
    {
        TeskDocument doomed("c.tesk", services());
        doomed.setIconOverride(IconSlotId::A, server.url("/slow.png"));
        doomed.setIconOverride(IconSlotId::B, server.url("/slow.png?b"));
        // Destroyed while the first answer is still on its way.
        ASSERT_TRUE(server.waitForRequests(1));
    }
    ASSERT_TRUE(jobsPostedBeforeHaveRun(pool, JobKind::Download));
    EXPECT_EQ(server.hits("/slow.png"), 1);
}

}
