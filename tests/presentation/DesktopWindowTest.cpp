// The program on a display of the test's own: its windows' geometry read from the X server,
// real pointer input through xdotool.

#include "core/Files.h"
#include "presentation/NimbrelProcess.h"
#include "presentation/XSession.h"
#include "support/Eventually.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A window counts as the title bar only when it is exactly 104 by 13 pixels; the position is not
// checked.
bool isTitleBar(const Rect& r)
{
    return r.width() == 104 && r.height() == 13;
}

bool isSideBar(const Rect& r)
{
    return r.width() == 26 && r.height() == 65;
}

// Every window that matches neither bar's size counts as a tile, in the order the X server listed
// them.
std::vector<Rect> tilesOf(const std::vector<Rect>& windows)
{
    std::vector<Rect> tiles;
    for (const Rect& r : windows) {
        if (!isTitleBar(r) && !isSideBar(r))
            tiles.push_back(r);
    }
    return tiles;
}

// Returns a copy of the first window the predicate accepts, or nothing when none does.
std::optional<Rect> find(const std::vector<Rect>& windows, bool (*which)(const Rect&))
{
    auto it = std::find_if(windows.begin(), windows.end(), which);
    if (it == windows.end())
        return std::nullopt;
    return *it;
}

class DesktopWindows : public ::testing::Test
{
protected:
    // An assertion that fails in SetUp ends the test before its body runs, so no test runs without
    // a display.
    void SetUp() override { ASSERT_TRUE(m_session.isRunning()) << "Xvfb did not start"; }

    void addTesk(const std::string& name, const std::string& body) { m_nimbrel.addTesk(name, body); }
    void start() { ASSERT_TRUE(m_nimbrel.start()); }
    // Ends the program as a signal does (the quit sequence saves the preferences).
    void stop() { m_nimbrel.terminate(); }

    std::vector<Rect> windows() const { return m_session.visibleWindows(m_nimbrel.pid()); }
    bool waitFor(const std::function<bool(const std::vector<Rect>&)>& condition)
    {
        return m_session.waitForWindows(m_nimbrel.pid(), condition);
    }
    std::string log() const { return m_nimbrel.log(); }
    std::string preferences() const { return m_nimbrel.preferences(); }

    // Members are built in declaration order: the session must exist before the process is given
    // its display, and m_root reads the process after it is built.
    XSession m_session;
    NimbrelProcess m_nimbrel { m_session.display() };
    TemporaryFolder m_logs;
    std::string m_root = m_nimbrel.root();
};

TEST_F(DesktopWindows, AStartWithoutPreferencesFramesTheGridAt50And63)
{
    start();
    // Both bars must be on screen before the geometry is read, because the program shows its
    // windows some time after it starts.
    ASSERT_TRUE(waitFor([](const std::vector<Rect>& w) { return find(w, isTitleBar) && find(w, isSideBar); }))
        << log();
    std::vector<Rect> w = windows();
    EXPECT_EQ(find(w, isTitleBar)->left, 50);
    EXPECT_EQ(find(w, isTitleBar)->top, 50);
    // The side bar sits directly left of the title bar: 50 - 26 = 24. The title bar's bottom, 50 +
    // 13 = 63, is the grid's top.
    EXPECT_EQ(find(w, isSideBar)->left, 24);
    EXPECT_EQ(find(w, isSideBar)->top, 50);
}

TEST_F(DesktopWindows, DraggingTheTitleBarMovesBarsAndTilesAndTheOriginIsSaved)
{
    addTesk("one.tesk", "");
    start();
    ASSERT_TRUE(waitFor([](const std::vector<Rect>& w) {
        return find(w, isTitleBar) && tilesOf(w).size() == 1;
    })) << log();
    Rect title = *find(windows(), isTitleBar);
    Rect tile = tilesOf(windows())[0];
    // The first tile's top-left corner is the title bar's bottom-left corner.
    EXPECT_EQ(tile.left, title.left);
    EXPECT_EQ(tile.top, title.bottom);

    // Grabs the title bar 20 right and 6 down from its corner and drops it 100 pixels further
    // right and down, so every window should shift by 100 on both axes.
    m_session.drag({ title.left + 20, title.top + 6 }, { title.left + 120, title.top + 106 });
    ASSERT_TRUE(waitFor([&](const std::vector<Rect>& w) {
        auto t = find(w, isTitleBar);
        return t && t->left == title.left + 100 && t->top == title.top + 100;
    })) << log();
    std::vector<Rect> moved = windows();
    ASSERT_EQ(tilesOf(moved).size(), 1u);
    EXPECT_EQ(tilesOf(moved)[0].left, tile.left + 100);
    EXPECT_EQ(tilesOf(moved)[0].top, tile.top + 100);
    EXPECT_EQ(find(moved, isSideBar)->left, title.left + 100 - 26);

    stop();
    std::string saved = preferences();
    // The saved origin is the grid corner (the title bar's left and bottom), not the title bar's
    // top. With no preferences this is 150 and 163.
    EXPECT_NE(saved.find("<screenx>" + std::to_string(title.left + 100) + "</screenx>"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<screeny>" + std::to_string(title.bottom + 100) + "</screeny>"), std::string::npos)
        << saved;

    // The second start reads the saved origin, so the bars come back where they were dropped.
    start();
    EXPECT_TRUE(waitFor([&](const std::vector<Rect>& w) {
        auto t = find(w, isTitleBar);
        return t && t->left == title.left + 100 && t->top == title.top + 100;
    })) << log();
}

TEST_F(DesktopWindows, ADraggedTileSnapsToTheGridAndKeepsItsCellAfterARestart)
{
    addTesk("one.tesk", "");
    start();
    ASSERT_TRUE(waitFor([](const std::vector<Rect>& w) { return tilesOf(w).size() == 1; })) << log();
    Rect tile = tilesOf(windows())[0];
    // 60 right snaps back 8 pixels to two cells; 40 down snaps on 12 pixels to two cells.
    m_session.drag({ tile.left + 60, tile.top + 3 }, { tile.left + 120, tile.top + 43 });
    // The 60 by 40 pixel drag lands the tile exactly 52 pixels right and 52 down, keeping its
    // size.
    Rect expected = tile.movedTo(tile.left + 52, tile.top + 52);
    ASSERT_TRUE(waitFor([&](const std::vector<Rect>& w) {
        return tilesOf(w).size() == 1 && tilesOf(w)[0] == expected;
    })) << log();

    stop();
    // The cell survives the stop and start, so the snapped position is what gets saved.
    start();
    EXPECT_TRUE(waitFor([&](const std::vector<Rect>& w) {
        return tilesOf(w).size() == 1 && tilesOf(w)[0] == expected;
    })) << log();
}

TEST_F(DesktopWindows, MinimisingHidesTheShownTilesAndAPressOnTheBarsBringsThemBack)
{
    addTesk("one.tesk", "");
    addTesk("two.tesk", "");
    start();
    ASSERT_TRUE(waitFor([](const std::vector<Rect>& w) {
        return find(w, isTitleBar) && tilesOf(w).size() == 2;
    })) << log();
    Rect title = *find(windows(), isTitleBar);
    // A double click on the title bar minimises; without a tray the bars stay.
    m_session.moveTo({ title.left + 20, title.top + 6 });
    // Two presses 80 ms apart, sent with xdotool, make the double click.
    m_session.xdotool("click --repeat 2 --delay 80 1");
    ASSERT_TRUE(waitFor([](const std::vector<Rect>& w) { return tilesOf(w).empty() && find(w, isTitleBar); }))
        << log();
    // A pause, so that the restoring press arrives on its own after the double click.
    std::this_thread::sleep_for(500ms);
    m_session.click({ title.left + 20, title.top + 6 });
    EXPECT_TRUE(waitFor([](const std::vector<Rect>& w) { return tilesOf(w).size() == 2; })) << log();
}

TEST_F(DesktopWindows, DeleteTeskInTheTilesMenuRemovesTheTeskAndItsFile)
{
    addTesk("one.tesk", "");
    start();
    ASSERT_TRUE(waitFor([](const std::vector<Rect>& w) { return tilesOf(w).size() == 1; })) << log();
    Rect tile = tilesOf(windows())[0];
    // Button 3 opens the tile's context menu. The sleeps give the menu time to open and each key
    // time to take effect.
    m_session.click({ tile.left + 80, tile.top + 30 }, 3);
    std::this_thread::sleep_for(700ms);
    // The title (greyed: no link), Refresh or Stop Refresh, Hide Tesk, Delete Tesk.
    for (const char* key : { "Down", "Down", "Down", "Return" }) {
        m_session.key(key);
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_TRUE(waitFor([](const std::vector<Rect>& w) { return tilesOf(w).empty(); })) << log();
    // Deleting the tesk also removes its file from the program's mytesks folder, which can happen
    // after the tile is gone.
    EXPECT_TRUE(eventually([&] { return !fileExists(m_root + "/mytesks/one.tesk"); }));
}

TEST_F(DesktopWindows, AClickOnAnItemOpensItsLinkThroughTheBrowserCommand)
{
    HttpTestServer server;
    server.setReply("/feed",
        TestReply::ok(
            "<rss><channel><item><title>First headline</title><link>http://127.0.0.1:1/first</link></item>"
            "<item><title>Second headline</title><link>http://127.0.0.1:1/second</link></item>"
            "</channel></rss>"));
    // The browser command is a shell script that appends its first argument, one per line, to
    // opened.txt.
    std::string recorder = m_logs.file("browser.sh");
    std::string opened = m_logs.file("opened.txt");
    writeFile(recorder, "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    ::chmod(recorder.c_str(), 0700);
    // Preferences written before the start replace the browser command. The %url in it takes the
    // address of the item clicked.
    writeFile(m_root + "/preferences.xml",
        "<nimbrel>\r\n\t<settings>\r\n\t\t<browsercommand>" + recorder
            + " %url</browsercommand>\r\n\t</settings>\r\n</nimbrel>\r\n");
    // The links point at port 1 on the local host; they are only recorded, never fetched.
    addTesk("feed.tesk", "<locations><contentsource>" + server.url("/feed") + "</contentsource></locations>");
    start();
    ASSERT_TRUE(waitFor([](const std::vector<Rect>& w) { return tilesOf(w).size() == 1; })) << log();
    // Waits until the feed has been fetched, then gives the tile a second to show its items before
    // clicking.
    ASSERT_TRUE(server.waitForRequests(1, 30s)) << log();
    std::this_thread::sleep_for(1s);
    Rect tile = tilesOf(windows())[0];
    // The first item's row, right of the icon column.
    m_session.click({ tile.left + 60, tile.top + 12 });
    ASSERT_TRUE(eventually([&] { return fileExists(opened); })) << log();
    // Exactly one line, the first item's link, shows that a single click opened a single address.
    EXPECT_EQ(readFile(opened), "http://127.0.0.1:1/first\n");
}

}
