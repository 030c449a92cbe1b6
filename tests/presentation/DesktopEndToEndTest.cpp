// The whole program as a user meets it: one real nimbrel process per test on a display of the
// test's own, real pointer input, and what the X server shows read back as pixels.

#include "core/Files.h"
#include "presentation/NimbrelProcess.h"
#include "presentation/ScreenGrab.h"
#include "presentation/XSession.h"
#include "support/Eventually.h"
#include "support/HttpTestServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Two fixed sizes, 104 by 13 and 26 by 65, mark a window as a bar; every other visible window
// counts as a tile.
bool isBar(const Rect& r)
{
    return (r.width() == 104 && r.height() == 13) || (r.width() == 26 && r.height() == 65);
}

// Drops the bars and sorts the rest by top, then by left. This keeps tiles()[0] the topmost,
// leftmost tile and keeps indices stable while the layout is unchanged.
std::vector<Rect> tilesOf(const std::vector<Rect>& windows)
{
    std::vector<Rect> tiles;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(tiles), [](const Rect& r) { return !isBar(r); });
    std::sort(tiles.begin(), tiles.end(), [](const Rect& a, const Rect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return tiles;
}

// Forms the union of all rectangles, seeded with the first one so that no default Rect gets mixed
// in; an empty list gives a default Rect.
Rect boundsOf(const std::vector<Rect>& windows)
{
    Rect bounds = windows.empty() ? Rect {} : windows[0];
    for (const Rect& r : windows)
        bounds = { std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
            std::max(bounds.bottom, r.bottom) };
    return bounds;
}

// The pointer is parked here so that no tile is hovered while the test waits or grabs the screen.
const Point farAway { 1270, 1010 };

// Titles and links are pasted into the XML unescaped, so callers pass plain text.
std::string feedOf(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string feed = "<rss><channel>";
    for (const auto& [title, link] : items)
        feed += "<item><title>" + title + "</title><link>" + link + "</link></item>";
    return feed + "</channel></rss>";
}

class DesktopEndToEnd : public ::testing::Test
{
protected:
    // Each test needs its own virtual X display; if it is not running, the test stops before
    // starting the program.
    void SetUp() override { ASSERT_TRUE(m_session.isRunning()) << "Xvfb did not start"; }

    // Counts only the windows owned by the program's process, bars included.
    std::vector<Rect> windows() const { return m_session.visibleWindows(m_nimbrel.pid()); }
    std::vector<Rect> tiles() const { return tilesOf(windows()); }
    // Polls the session until the number of tiles matches, and returns false if the session stops
    // waiting.
    bool waitForTiles(size_t count)
    {
        return m_session.waitForWindows(
            m_nimbrel.pid(), [count](const std::vector<Rect>& w) { return tilesOf(w).size() == count; });
    }

    // Grabs the region until two grabs a while apart agree: fades and zooms have ended.
    ScreenGrab settledGrab(const Rect& region)
    {
        // Tries up to 40 rounds of 400 ms, about 16 seconds. If the picture never settles, the
        // latest grab is returned and the caller's comparison decides.
        ScreenGrab last = ScreenGrab::of(m_session.display(), region);
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(400ms);
            ScreenGrab next = ScreenGrab::of(m_session.display(), region);
            // An empty grab never counts as settled, so a failed capture is tried again.
            if (!next.isEmpty() && next.differingPixels(last, { 0, 0, next.width(), next.height() }) == 0)
                return next;
            last = std::move(next);
        }
        return last;
    }

    XSession m_session;
    NimbrelProcess m_nimbrel { m_session.display() };
};

TEST_F(DesktopEndToEnd, AClickedItemTurnsVisitedAndOnlyItsRowChangesColour)
{
    HttpTestServer server;
    server.setReply("/feed",
        TestReply::ok(feedOf({ { "First headline", "http://127.0.0.1:1/first" },
            { "Second headline", "http://127.0.0.1:1/second" }, { "Third headline", "http://127.0.0.1:1/third" } })));
    TemporaryFolder browser;
    std::string opened = browser.file("opened.txt");
    // The browser is a shell script that appends every address it gets, one per line, so the file
    // shows exactly which links were opened and how often.
    writeFile(browser.file("browser.sh"), "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    ::chmod(browser.file("browser.sh").c_str(), 0700);
    // %url marks where the program puts the address in the browser command.
    m_nimbrel.writePreferences(
        "\t<settings>\r\n\t\t<browsercommand>" + browser.file("browser.sh") + " %url</browsercommand>\r\n\t</settings>\r\n");
    m_nimbrel.addTesk("feed.tesk", "<locations><contentsource>" + server.url("/feed") + "</contentsource></locations>");
    m_session.moveTo(farAway);
    ASSERT_TRUE(m_nimbrel.start());
    ASSERT_TRUE(waitForTiles(1)) << m_nimbrel.log();
    // Waiting for the fetch as well as the tile makes sure the headlines are in before the
    // reference picture is taken.
    ASSERT_TRUE(server.waitForRequests(1, 30s)) << m_nimbrel.log();
    Rect tile = tiles()[0];
    Rect whole { 0, 0, tile.width(), tile.height() };
    // The reference is grabbed only after fades and zooms have ended, so later differences come
    // from the click alone.
    ScreenGrab before = settledGrab(tile);
    ASSERT_FALSE(before.isEmpty());

    // 60 pixels in and 12 down lands on the first headline's row, whose link the file is expected
    // to hold.
    Point row { tile.left + 60, tile.top + 12 };
    m_session.click(row);
    ASSERT_TRUE(eventually([&] { return fileExists(opened); })) << m_nimbrel.log();
    EXPECT_EQ(readFile(opened), "http://127.0.0.1:1/first\n");
    // Moving away and then waiting for the tile's exact earlier rectangle undoes any hover zoom,
    // so both grabs cover the same layout.
    m_session.moveTo(farAway);
    ASSERT_TRUE(m_session.waitForWindows(m_nimbrel.pid(),
        [&](const std::vector<Rect>& w) { return tilesOf(w).size() == 1 && tilesOf(w)[0] == tile; }));
    ScreenGrab after = settledGrab(tile);

    // The headline's colour changed: the changed pixels are the clicked row's, right of the
    // icon column, and nowhere else on the tile.
    int top = tile.height(), bottom = -1;
    // Columns from 30 onward skip the icon column, and top and bottom collect the first and last
    // rows where anything changed.
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 30; x < tile.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(bottom, 0) << "the visited item looks as before";
    // The changed band must be at most 16 rows tall and must contain the clicked row's offset of
    // 12. More than 20 changed pixels on the whole tile rule out a stray pixel or two.
    EXPECT_LE(bottom - top, 16);
    EXPECT_LE(top, row.y - tile.top);
    EXPECT_GE(bottom, row.y - tile.top);
    EXPECT_GT(before.differingPixels(after, whole), 20);
}

TEST_F(DesktopEndToEnd, AThreeByOneTileGrowsAfterTheHoverDelayAndShrinksWhenLeft)
{
    // An empty Tesk file is enough here, because only the tile's size is looked at.
    m_nimbrel.addTesk("small.tesk", "");
    // nx to nh place the tile at cell 0,0 with a size of 3 by 1 cells. zx to zh give the zoomed
    // size, 7 by 2 cells from the same corner.
    m_nimbrel.writePreferences("\t<tesk>\r\n\t\t<file>small.tesk</file>\r\n"
                               "\t\t<nx>0</nx><ny>0</ny><nw>3</nw><nh>1</nh><zx>0</zx><zy>0</zy><zw>7</zw><zh>2</zh>\r\n"
                               "\t</tesk>\r\n");
    m_session.moveTo(farAway);
    ASSERT_TRUE(m_nimbrel.start());
    ASSERT_TRUE(waitForTiles(1)) << m_nimbrel.log();
    Rect normal = tiles()[0];
    // A tile one cell high has the cell size as its height, so its width must be three times that.
    int cell = normal.height();
    ASSERT_EQ(normal.width(), 3 * cell);

    auto moved = std::chrono::steady_clock::now();
    // The pointer goes to the tile's centre; the timestamp taken just before lets the test check
    // the delay.
    m_session.moveTo({ normal.left + normal.width() / 2, normal.top + normal.height() / 2 });
    Rect zoomed = Rect::fromSize(normal.left, normal.top, 7 * cell, 2 * cell);
    ASSERT_TRUE(m_session.waitForWindows(m_nimbrel.pid(), [&](const std::vector<Rect>& w) {
        return tilesOf(w).size() == 1 && tilesOf(w)[0] == zoomed;
    })) << m_nimbrel.log();
    // 24 ticks of 25 ms of rest before the growth starts, then the growth's own steps.
    EXPECT_GE(std::chrono::steady_clock::now() - moved, 600ms);

    // Leaving the tile must bring back exactly the normal rectangle.
    m_session.moveTo(farAway);
    EXPECT_TRUE(m_session.waitForWindows(m_nimbrel.pid(), [&](const std::vector<Rect>& w) {
        return tilesOf(w).size() == 1 && tilesOf(w)[0] == normal;
    })) << m_nimbrel.log();
}

TEST_F(DesktopEndToEnd, SigtermSavesTheDesktopAndARestartShowsItFromTheSavedState)
{
    std::atomic<bool> failing { false };
    // Both Tesks get the same two headlines until failing is set. From then on every fetch gets a
    // 503, so any content shown later can only come from saved state.
    HttpTestServer server([&](const RecordedRequest&) {
        if (failing)
            return TestReply::status(503, "Service Unavailable", "");
        return TestReply::ok(feedOf({ { "Kept headline", "http://127.0.0.1:1/kept" },
            { "Another kept headline", "http://127.0.0.1:1/another" } }));
    });
    m_nimbrel.addTesk("one.tesk", "<locations><contentsource>" + server.url("/one") + "</contentsource></locations>");
    m_nimbrel.addTesk("two.tesk", "<locations><contentsource>" + server.url("/two") + "</contentsource></locations>");
    m_session.moveTo(farAway);
    ASSERT_TRUE(m_nimbrel.start());
    ASSERT_TRUE(waitForTiles(2)) << m_nimbrel.log();
    ASSERT_TRUE(server.waitForRequests(2, 30s)) << m_nimbrel.log();
    // The second tile moves one row down and two cells right, so the restart has a layout to keep.
    Rect second = tiles()[1];
    // Picks the tile up 60 pixels in and 3 down, then drops it 52 pixels right and 26 down: two
    // cells and one row at 26 pixels a cell.
    m_session.drag({ second.left + 60, second.top + 3 }, { second.left + 112, second.top + 29 });
    // Gives the drop time to finish before the layout is read.
    std::this_thread::sleep_for(500ms);
    m_session.moveTo(farAway);
    // All windows, bars included, sorted by top and then left, make up the layout that the restart
    // must reproduce exactly.
    std::vector<Rect> shown = windows();
    std::sort(shown.begin(), shown.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.top, a.left) < std::tie(b.top, b.left);
    });
    ScreenGrab before = settledGrab(boundsOf(shown));
    ASSERT_FALSE(before.isEmpty());

    // terminate sends SIGTERM and reports whether the process ended; the saved preferences are
    // read only after that.
    ASSERT_TRUE(m_nimbrel.terminate()) << "nimbrel did not end on SIGTERM\n" << m_nimbrel.log();
    std::string saved = m_nimbrel.preferences();
    // The headline text and the second Tesk's file entry show that both fetched content and Tesk
    // entries were written on SIGTERM.
    EXPECT_NE(saved.find("Kept headline"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<file>two.tesk</file>"), std::string::npos) << saved;

    failing = true;
    // This is the count before the restart, so the wait below looks for two fetches after it, one
    // per Tesk.
    int fetches = server.hits();
    ASSERT_TRUE(m_nimbrel.start());
    // The vector is taken by value because the lambda sorts it before comparing it with the saved
    // layout.
    ASSERT_TRUE(m_session.waitForWindows(m_nimbrel.pid(), [&](std::vector<Rect> w) {
        std::sort(w.begin(), w.end(), [](const Rect& a, const Rect& b) {
            return std::tie(a.top, a.left) < std::tie(b.top, b.left);
        });
        return w == shown;
    })) << m_nimbrel.log();
    // Restored Tesks refresh a few seconds after the start; the server now fails them, so
    // whatever the tiles show once those refreshes are over comes from the saved state.
    ASSERT_TRUE(server.waitForRequests(fetches + 2, 30s)) << m_nimbrel.log();
    // A slow program (a sanitized build on a loaded machine) may still be ending the failed
    // refreshes at the first settled picture: the desktop has to come to the saved one.
    int differing = -1;
    // Repeats the settled grab for up to 30 seconds; differing keeps the last count, so the final
    // expectation can report it.
    eventually(
        [&] {
            ScreenGrab after = settledGrab(boundsOf(shown));
            differing = before.differingPixels(after, { 0, 0, before.width(), before.height() });
            return differing == 0;
        },
        30s);
    EXPECT_EQ(differing, 0);
}

}
