/*
 * Tests how a TeskDocument's icon slots and banner fetch pictures from a local HTTP test server,
 * pass the bytes to a FakeImageSink, and fill or clear the DownloadCache. The fixture declares its
 * members in the order the document needs them: sink, watchdog, HTTP client, cache folder, cache,
 * server, a pool with one Download thread, tile, then the document. The document is therefore
 * built last and destroyed first, while all it reports to still exists. The cases cover a picture
 * that is shown and then served from the cache, answers that arrive after the value changed, bytes
 * that are no picture, error pages, a document destroyed during or before reporting, and runs
 * without a sink or cache.
 */
#include "FakeImageSink.h"
#include "FakeTile.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include "core/JobPool.h"
#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "net/DownloadCache.h"
#include "net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/PoolOrder.h"
#include "support/TestCurl.h"
#include "support/WatchdogRunner.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>

namespace {

// What the fake sink takes for a picture.
std::string encodedImage(const std::string& name)
{
    // The fake sink accepts bytes starting with "picture", so this string is always taken as a
    // picture.
    return "picture " + name;
}

class IconDownloads : public testing::Test
{
protected:
    IconDownloads()
        : cache(cacheFolder.path())
        , pool(0)
    {
        pool.addThread(JobKind::Download);
        // The tile is attached here and detached in the destructor, before the document itself is
        // destroyed.
        document.setTile(&tile);
    }
    ~IconDownloads() override { document.setTile(nullptr); }

    EngineServices services()
    {
        // Designated initialisers: any service not named here keeps its default.
        return { .jobPool = &pool, .downloadCache = &cache, .images = &images, .http = &http };
    }

    FakeImageSink images;
    WatchdogRunner watchdog;
    HttpClient http { &testCurl(), &watchdog.watch() };
    TemporaryFolder cacheFolder;
    DownloadCache cache;
    HttpTestServer server;
    JobPool pool;
    FakeTile tile;
    // Declared last so that the services it is given already exist.
    TeskDocument document { "a.tesk", services() };
};

TEST_F(IconDownloads, AnOverrideURLIsDownloadedHandedToTheSinkAndShown)
{
    server.setReply("/icon.png", TestReply::ok(encodedImage("icon")));
    document.pictures().setIconOverride(IconSlotId::A, server.url("/icon.png"));
    IconSlot& slot = document.pictures().iconSlot(IconSlotId::A);
    // Expected to be downloading as soon as setIconOverride returns.
    EXPECT_TRUE(slot.isDownloading());
    ASSERT_TRUE(eventually([&] { return slot.pictureState() == PictureState::Loaded; }));
    std::optional<FakeImageSink::Kept> kept = images.kept(slot.imageKey());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, encodedImage("icon"));
    EXPECT_EQ(kept->purpose, ImagePurpose::Icon);
    // Slot B was never given a picture.
    EXPECT_FALSE(images.kept(document.pictures().iconSlot(IconSlotId::B).imageKey()));
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::A), server.url("/icon.png"));
    EXPECT_TRUE(eventually([&] { return tile.repaints >= 2; }));

    // The cache now holds it: a second document shows it without asking the server.
    TeskDocument other("b.tesk", services());
    other.pictures().setIconOverride(IconSlotId::B, server.url("/icon.png"));
    // Loaded as soon as the call returns, so the bytes came from the cache, not from a download.
    EXPECT_EQ(other.pictures().iconSlot(IconSlotId::B).pictureState(), PictureState::Loaded);
    ASSERT_TRUE(images.kept(other.pictures().iconSlot(IconSlotId::B).imageKey()));
    // One request in total, made for the first document.
    EXPECT_EQ(server.hits("/icon.png"), 1);

    // A text in its place drops the picture.
    document.pictures().setIconOverride(IconSlotId::A, "new");
    // Text in the slot clears both the state and the sink's entry.
    EXPECT_EQ(slot.pictureState(), PictureState::None);
    EXPECT_FALSE(images.kept(slot.imageKey()));
}

TEST_F(IconDownloads, ADownloadThatEndsAfterANewValueIsDropped)
{
    server.setReply("/slow.png",
        TestReply::ok(encodedImage("slow")).after(std::chrono::milliseconds(300)));
    document.pictures().setIconOverride(IconSlotId::B, server.url("/slow.png"));
    EXPECT_TRUE(document.pictures().iconSlot(IconSlotId::B).isDownloading());
    // The new value comes while the server is still holding back the 300 ms answer.
    ASSERT_TRUE(server.waitForRequests(1));
    document.pictures().setIconOverride(IconSlotId::B, "42");
    // Waits until the slow download has had its chance to report, then checks that its late answer
    // left neither a picture nor a state behind.
    ASSERT_TRUE(jobsPostedBeforeHaveRun(pool, JobKind::Download));
    EXPECT_FALSE(images.kept(document.pictures().iconSlot(IconSlotId::B).imageKey()));
    EXPECT_EQ(document.pictures().iconSlot(IconSlotId::B).pictureState(), PictureState::None);
    EXPECT_EQ(document.pictures().iconSlot(IconSlotId::B).text(), "42");
}

TEST_F(IconDownloads, CachedBytesThatAreNoImageAreRemovedFromTheCache)
{
    std::string url = server.url("/broken.gif");
    // The cache is seeded with bytes the sink will refuse.
    cache.store(url, "not an image");
    document.pictures().setIconOverride(IconSlotId::A, url);
    // Failed as soon as the call returns, and the bad bytes are taken out of the cache.
    EXPECT_EQ(document.pictures().iconSlot(IconSlotId::A).pictureState(), PictureState::Failed);
    EXPECT_FALSE(images.kept(document.pictures().iconSlot(IconSlotId::A).imageKey()));
    EXPECT_FALSE(cache.lookup(url));
    // No request of any kind reached the server.
    EXPECT_EQ(server.hits(), 0);
}

TEST_F(IconDownloads, AnErrorPageLeavesTheSlotFailed)
{
    // A 404 that still has an HTML body.
    server.setReply("/missing.gif", TestReply::status(404, "Not Found", "<html>no</html>"));
    document.pictures().setIconOverride(IconSlotId::A, server.url("/missing.gif"));
    ASSERT_TRUE(eventually([&] { return !document.pictures().iconSlot(IconSlotId::A).isDownloading(); }));
    EXPECT_EQ(document.pictures().iconSlot(IconSlotId::A).pictureState(), PictureState::Failed);
    EXPECT_FALSE(images.kept(document.pictures().iconSlot(IconSlotId::A).imageKey()));
    // The error page must not be cached.
    EXPECT_FALSE(cache.lookup(server.url("/missing.gif")));
}

TEST_F(IconDownloads, DestroyingADocumentWaitsForADownloadStillReportingToIt)
{
    server.setReply("/missing.gif", TestReply::status(404, "Not Found", "<html>no</html>"));
    auto doomed = std::make_unique<TeskDocument>("d.tesk", services());
    // Kept so the sink can be asked, after the object is gone, how often it was told to forget
    // this owner.
    const void* doomedAddress = doomed.get();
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
        // Skips repaints on the test thread and any after the destroyer has started, so only the
        // first report from a download thread starts one.
        if (std::this_thread::get_id() == testThread || destroyer.joinable())
            return;
        // Destroys the document on a third thread while the download thread is still inside the
        // report.
        destroyer = std::thread([&] {
            doomed.reset();
            destroyed.set_value();
        });
        // Ready within 500 ms would mean the destructor did not wait for this report to end.
        destroyedDuringReport
            = destruction.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
        reported = true;
    };
    doomed->pictures().setIconOverride(IconSlotId::A, server.url("/missing.gif"));
    ASSERT_TRUE(eventually([&] { return reported.load(); }));
    // Once the report returns the destruction can finish; the test waits for it and joins the
    // thread.
    destruction.wait();
    destroyer.join();
    EXPECT_FALSE(destroyedDuringReport);
    // The sink is told to forget the destroyed document exactly once.
    EXPECT_EQ(images.forgotten(doomedAddress), 1);
}

TEST_F(IconDownloads, TheFilesBannerAndIconGoToTheSinkWithTheirPurposes)
{
    TemporaryFolder teskFolder;
    server.setReply("/banner.png", TestReply::ok(encodedImage("banner")));
    server.setReply("/icon.png", TestReply::ok(encodedImage("icon")));
    teskFolder.write("a.tesk",
        "<tesk><locations><banner>" + server.url("/banner.png") + "</banner><icon>" + server.url("/icon.png")
            + "</icon></locations></tesk>");
    ASSERT_TRUE(document.loadFile(teskFolder.path() + "/"));
    ASSERT_TRUE(eventually([&] { return document.pictures().banner().state() == PictureState::Loaded; }));
    std::optional<FakeImageSink::Kept> banner = images.kept(document.pictures().banner().imageKey());
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->bytes, encodedImage("banner"));
    EXPECT_EQ(banner->purpose, ImagePurpose::Banner);
    // The icon is loaded on its own and may finish before or after the banner.
    ASSERT_TRUE(eventually(
        [&] { return document.pictures().iconSlot(IconSlotId::A).pictureState() == PictureState::Loaded; }));
    std::optional<FakeImageSink::Kept> icon
        = images.kept(document.pictures().iconSlot(IconSlotId::A).imageKey());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->bytes, encodedImage("icon"));
    EXPECT_EQ(icon->purpose, ImagePurpose::Icon);
}

TEST_F(IconDownloads, ABannerThatIsNoPictureFailsAndLeavesTheCache)
{
    TemporaryFolder teskFolder;
    // A 200 answer whose body is HTML, not picture bytes.
    server.setReply("/banner.png", TestReply::ok("<html>moved</html>"));
    teskFolder.write(
        "a.tesk", "<tesk><locations><banner>" + server.url("/banner.png") + "</banner></locations></tesk>");
    ASSERT_TRUE(document.loadFile(teskFolder.path() + "/"));
    ASSERT_TRUE(eventually([&] { return document.pictures().banner().state() == PictureState::Failed; }));
    EXPECT_FALSE(images.kept(document.pictures().banner().imageKey()));
    // Bytes that are no picture must not stay in the cache.
    EXPECT_FALSE(cache.lookup(server.url("/banner.png")));
}

TEST_F(IconDownloads, ABannerAskedForAgainIsNotOverwrittenByTheEarlierDownload)
{
    // Two download threads: the earlier, slower answer would end last.
    auto twoThreads = std::make_unique<JobPool>(0);
    twoThreads->addThread(JobKind::Download);
    twoThreads->addThread(JobKind::Download);
    TeskDocument twice(
        "t.tesk", { .jobPool = twoThreads.get(), .downloadCache = &cache, .images = &images, .http = &http });
    TemporaryFolder teskFolder;
    server.setReply("/old.png",
        TestReply::ok(encodedImage("old")).after(std::chrono::milliseconds(300)));
    server.setReply("/new.png", TestReply::ok(encodedImage("new")));
    int asked = 0;
    // The file is loaded twice, first naming the slow old URL and then the fast new one; each time
    // the test waits until the server has the request.
    for (const char* banner : { "/old.png", "/new.png" }) {
        teskFolder.write(
            "t.tesk", "<tesk><locations><banner>" + server.url(banner) + "</banner></locations></tesk>");
        ASSERT_TRUE(twice.loadFile(teskFolder.path() + "/"));
        // ++asked makes the waits for one and then two requests.
        ASSERT_TRUE(server.waitForRequests(++asked));
    }
    // The pool's end waits for both downloads.
    twoThreads.reset();
    // The banner asked for last wins, although its download ended first.
    EXPECT_EQ(twice.pictures().banner().state(), PictureState::Loaded);
    std::optional<FakeImageSink::Kept> kept = images.kept(twice.pictures().banner().imageKey());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, encodedImage("new"));
}

// A run that decodes no pictures (the command-line runner) still fetches them: the bytes that
// came stand for the picture.
TEST_F(IconDownloads, WithoutASinkTheSlotTellsOnlyWhetherBytesCame)
{
    // Each case gives an answer and the state it should leave when there is no sink to decode it.
    const struct
    {
        const char* name;
        TestReply reply;
        PictureState state;
    } cases[] = {
        { "/any.gif", TestReply::ok("any bytes"), PictureState::Loaded },
        { "/empty.gif", TestReply::ok(""), PictureState::Failed },
    };
    for (const auto& c : cases) {
        server.setReply(c.name, c.reply);
        // Only the pool and the HTTP client are given: no cache and no image sink.
        TeskDocument plain("p.tesk", { .jobPool = &pool, .http = &http });
        plain.pictures().setIconOverride(IconSlotId::A, server.url(c.name));
        ASSERT_TRUE(eventually([&] { return !plain.pictures().iconSlot(IconSlotId::A).isDownloading(); }))
            << c.name;
        // Some bytes give Loaded; an empty body gives Failed.
        EXPECT_EQ(plain.pictures().iconSlot(IconSlotId::A).pictureState(), c.state) << c.name;
    }
}

TEST_F(IconDownloads, ADocumentDestroyedDuringItsDownloadsIsNeverCalledBack)
{
    server.setReply("/slow.png",
        TestReply::ok(encodedImage("slow")).after(std::chrono::milliseconds(300)));
    // Kept as a number: the document is gone when the address is looked up.
    std::uintptr_t doomedNumber = 0;
    {
        TeskDocument doomed("c.tesk", services());
        doomedNumber = reinterpret_cast<std::uintptr_t>(&doomed);
        doomed.pictures().setIconOverride(IconSlotId::A, server.url("/slow.png"));
        // The query makes B's URL different from A's.
        doomed.pictures().setIconOverride(IconSlotId::B, server.url("/slow.png?b"));
        // Destroyed while the first answer is still on its way.
        ASSERT_TRUE(server.waitForRequests(1));
    }
    // After the queued download jobs have run, the test expects a single hit on /slow.png.
    ASSERT_TRUE(jobsPostedBeforeHaveRun(pool, JobKind::Download));
    EXPECT_EQ(server.hits("/slow.png"), 1);
    const void* doomedAddress = reinterpret_cast<const void*>(doomedNumber);
    // The sink forgot the gone document once and holds nothing under its slot 0.
    EXPECT_EQ(images.forgotten(doomedAddress), 1);
    EXPECT_FALSE(images.kept({ doomedAddress, 0 }));
}

}
