// The tray icon, the application menu and the desktop notifications of the real program: one
// nimbrel process per run on a display of the test's own with a tray host (trayer), a Tesk
// that starts alerting when the test lets its page answer, and real pointer and keyboard input.
// The tray icon's window carries its tooltip as its name, which is how the test reads it.

#include "presentation/FakeNotificationServer.h"
#include "presentation/NimbrelProcess.h"
#include "presentation/ScreenGrab.h"
#include "presentation/XSession.h"
#include "support/HttpTestServer.h"
#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

namespace {

const std::string headline = "Gale warning for the north coast";

// The one tile and the title bar among the windows of a program with one Tesk (empty
// rectangles for what is missing); the side bar is left out.
std::pair<Rect, Rect> tileAndTitleBarOf(const std::vector<Rect>& windows)
{
    Rect tile {};
    Rect titleBar {};
    for (const Rect& r : windows) {
        if (r.width() == 104 && r.height() == 13)
            titleBar = r;
        else if (!(r.width() == 26 && r.height() == 65))
            tile = r;
    }
    return { tile, titleBar };
}

// Polls the condition (running the test's own event loop meanwhile, for its D-Bus server).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

void settle(std::chrono::milliseconds time)
{
    eventually([] { return false; }, time);
}

// The name as a pattern for xdotool's search, which takes no blanks as one argument: each
// blank matches any character.
std::string namePattern(const std::string& name)
{
    std::string pattern = "^";
    for (char c : name)
        pattern += c == ' ' ? '.' : c;
    return pattern + "$";
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    std::string word;
    while (in >> word)
        result.push_back(word);
    return result;
}

class DesktopTrayEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_session.isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(m_session.startTrayHost()) << "trayer did not start";
        m_session.moveTo({ 600, 300 });
    }
    void TearDown() override { m_release = true; }

    // A Tesk whose refresh waits for the test, then adds one alerting headline.
    void addAlertingTesk(NimbrelProcess& nimbrel)
    {
        nimbrel.addTesk("gale.tesk",
            "<teskscript><![CDATA[\n"
            "function onRefresh ()\n"
            "{\n"
            "    var req = Engines.HTTP.newRequest (\""
                + m_server.url("/bulletin")
                + "\");\n"
                  "    if (!req.send ())\n"
                  "        return false;\n"
                  "    var placed = Items.addItem (req.response.data, \"http://127.0.0.1:1/gale\", "
                  "\"gale\");\n"
                  "    if (placed >= 0) {\n"
                  "        Items[placed].alerting = true;\n"
                  "        Tesk.alerting = true;\n"
                  "    }\n"
                  "    return true;\n"
                  "}\n"
                  "]]></teskscript>");
    }

    // The process's window named exactly so (the tray icon's, by its tooltip); none when it
    // shows nowhere.
    std::optional<std::string> windowNamed(const NimbrelProcess& nimbrel, const std::string& name) const
    {
        std::vector<std::string> found = words(m_session.xdotool(
            "search --all --pid " + std::to_string(nimbrel.pid()) + " --name " + namePattern(name)));
        if (found.empty())
            return std::nullopt;
        return found.front();
    }

    bool trayTooltipBecomes(const NimbrelProcess& nimbrel, const std::string& text)
    {
        return eventually([&] { return windowNamed(nimbrel, text).has_value(); });
    }

    void clickTrayIcon(const NimbrelProcess& nimbrel, const std::string& tooltip)
    {
        std::optional<std::string> icon = windowNamed(nimbrel, tooltip);
        ASSERT_TRUE(icon) << "no tray icon with the tooltip " << tooltip;
        std::optional<Rect> place = m_session.geometryOf(*icon);
        ASSERT_TRUE(place);
        ASSERT_TRUE(m_session.trayPanel() && m_session.trayPanel()->contains({ place->left, place->top }))
            << "the icon is not in the tray host's panel";
        m_session.click({ (place->left + place->right) / 2, (place->top + place->bottom) / 2 });
    }

    // Starts the process with its Tesk and lets the Tesk alert; the bars and the tile show.
    void startAlerting(NimbrelProcess& nimbrel)
    {
        addAlertingTesk(nimbrel);
        ASSERT_TRUE(nimbrel.start());
        ASSERT_TRUE(m_session.waitForWindows(nimbrel.pid(), [](const std::vector<Rect>& w) {
            return w.size() == 3;
        })) << nimbrel.log();
        ASSERT_TRUE(trayTooltipBecomes(nimbrel, "Varnhold Nimbrel - No Alerts")) << nimbrel.log();
        ASSERT_TRUE(m_server.waitForRequests(1, 30s)) << nimbrel.log();
        m_release = true;
        ASSERT_TRUE(trayTooltipBecomes(nimbrel, "Varnhold Nimbrel - 1 Alert Active")) << nimbrel.log();
    }

    XSession m_session;
    std::atomic<bool> m_release { false };
    // The bulletin answers once the test lets it: until then the Tesk's refresh waits.
    HttpTestServer m_server { [this](const RecordedRequest&) {
        for (int waited = 0; !m_release && waited < 60'000; waited += 20)
            std::this_thread::sleep_for(20ms);
        return TestReply::ok(headline);
    } };
    NimbrelProcess m_nimbrel { m_session.display() };
};

TEST_F(DesktopTrayEndToEnd, TheTrayIconCountsTheAlertsAndItsClicksMinimiseAndRestore)
{
    ASSERT_NO_FATAL_FAILURE(startAlerting(m_nimbrel));
    std::vector<Rect> shown = m_session.visibleWindows(m_nimbrel.pid());

    // The alerting tile's band glows brighter and dimmer while the icon sparkles.
    std::vector<Rect> tiles;
    std::copy_if(shown.begin(), shown.end(), std::back_inserter(tiles), [](const Rect& r) {
        return !(r.width() == 104 && r.height() == 13) && !(r.width() == 26 && r.height() == 65);
    });
    ASSERT_EQ(tiles.size(), 1u);
    Rect band = Rect::fromSize(tiles[0].left, tiles[0].top, tiles[0].width(), 5);
    ScreenGrab glow = ScreenGrab::of(m_session.display(), band);
    ASSERT_FALSE(glow.isEmpty());
    EXPECT_TRUE(eventually(
        [&] {
            return ScreenGrab::of(m_session.display(), band).differingPixels(glow, { 0, 0, band.width(), 5 })
                > 0;
        },
        5s))
        << "the band does not pulse";

    ASSERT_NO_FATAL_FAILURE(clickTrayIcon(m_nimbrel, "Varnhold Nimbrel - 1 Alert Active"));
    EXPECT_TRUE(m_session.waitForWindows(m_nimbrel.pid(), [](const std::vector<Rect>& w) {
        return w.empty();
    })) << "the bars and the tile are still shown";
    // Clicks count at most every half second.
    settle(700ms);
    ASSERT_NO_FATAL_FAILURE(clickTrayIcon(m_nimbrel, "Varnhold Nimbrel - 1 Alert Active"));
    EXPECT_TRUE(m_session.waitForWindows(m_nimbrel.pid(), [&](const std::vector<Rect>& w) {
        return w == shown;
    })) << "the bars and the tile did not come back where they were";
}

TEST_F(DesktopTrayEndToEnd, TheBarsRightClickOpensTheApplicationMenuWithItsEntries)
{
    ASSERT_NO_FATAL_FAILURE(startAlerting(m_nimbrel));
    std::vector<Rect> shown = m_session.visibleWindows(m_nimbrel.pid());
    Rect titleBar {};
    for (const Rect& r : shown) {
        if (r.width() == 104 && r.height() == 13)
            titleBar = r;
    }
    ASSERT_FALSE(titleBar.isEmpty()) << "no title bar among the windows";

    // The menu is a window of its own; the keyboard picks its entries in order: while a Tesk
    // alerts the second is "Clear Alerts".
    auto openMenu = [&] {
        m_session.click({ titleBar.left + 30, titleBar.top + 6 }, 3);
        bool opened = m_session.waitForWindows(
            m_nimbrel.pid(), [&](const std::vector<Rect>& w) { return w.size() == shown.size() + 1; });
        // The menu takes the keyboard as it opens; keys come once it surely has.
        settle(300ms);
        return opened;
    };
    ASSERT_TRUE(openMenu()) << "no menu opened";
    m_session.key("Down");
    m_session.key("Down");
    m_session.key("Return");
    EXPECT_TRUE(trayTooltipBecomes(m_nimbrel, "Varnhold Nimbrel - No Alerts"))
        << "the alerts were not cleared";

    // Without alerts: Refresh Tesks, Disconnect, Show Preferences, Online Help, Minimize, Exit.
    ASSERT_TRUE(
        m_session.waitForWindows(m_nimbrel.pid(), [&](const std::vector<Rect>& w) { return w == shown; }));
    ASSERT_TRUE(openMenu()) << "no menu opened the second time";
    for (int entry = 0; entry < 5; ++entry)
        m_session.key("Down");
    m_session.key("Return");
    EXPECT_TRUE(m_session.waitForWindows(m_nimbrel.pid(), [](const std::vector<Rect>& w) {
        return w.empty();
    })) << "\"Minimize\" did not hide the bars and the tile";
    EXPECT_TRUE(windowNamed(m_nimbrel, "Varnhold Nimbrel - No Alerts"))
        << "the program ended instead of minimising";
}

TEST_F(DesktopTrayEndToEnd, TilesAndBarsShowTheirTipsAfterTheDelayAndTheTipGoesWhenThePointerLeaves)
{
    enum class Target { TileIcon, CloseButton };
    for (Target target : { Target::TileIcon, Target::CloseButton }) {
        SCOPED_TRACE(target == Target::TileIcon ? "the tile's icon" : "the title bar's close button");
        NimbrelProcess nimbrel(m_session.display());
        nimbrel.addTesk("quiet.tesk", "");
        m_session.moveTo({ 900, 600 });
        ASSERT_TRUE(nimbrel.start());
        ASSERT_TRUE(m_session.waitForWindows(nimbrel.pid(), [](const std::vector<Rect>& w) {
            return w.size() == 3;
        })) << nimbrel.log();
        std::vector<Rect> shown = m_session.visibleWindows(nimbrel.pid());
        const auto [tile, titleBar] = tileAndTitleBarOf(shown);
        ASSERT_FALSE(tile.isEmpty());
        ASSERT_FALSE(titleBar.isEmpty());
        Point at = target == Target::TileIcon ? Point { tile.left + 18, tile.top + 17 }
                                              : Point { titleBar.right - 5, titleBar.top + 6 };

        // The tip (a window of its own) opens after the delay of 40 ticks.
        auto rested = std::chrono::steady_clock::now();
        m_session.moveTo(at);
        m_session.moveTo({ at.x + 1, at.y });
        ASSERT_TRUE(m_session.waitForWindows(
            nimbrel.pid(), [&](const std::vector<Rect>& w) { return w.size() == shown.size() + 1; }, 20s))
            << "no tip";
        EXPECT_GE(std::chrono::steady_clock::now() - rested, 900ms);
        m_session.moveTo({ 900, 600 });
        EXPECT_TRUE(m_session.waitForWindows(
            nimbrel.pid(), [&](const std::vector<Rect>& w) { return w.size() == shown.size(); }, 20s))
            << "the tip stays after the pointer left";
        EXPECT_TRUE(nimbrel.terminate());
    }
}

TEST_F(DesktopTrayEndToEnd, ASecondTipInTheSameRunOpensAfterTheFirstHasGone)
{
    m_nimbrel.addTesk("quiet.tesk", "");
    m_session.moveTo({ 900, 600 });
    ASSERT_TRUE(m_nimbrel.start());
    ASSERT_TRUE(m_session.waitForWindows(m_nimbrel.pid(), [](const std::vector<Rect>& w) {
        return w.size() == 3;
    })) << m_nimbrel.log();
    std::vector<Rect> shown = m_session.visibleWindows(m_nimbrel.pid());
    const auto [tile, titleBar] = tileAndTitleBarOf(shown);
    ASSERT_FALSE(tile.isEmpty());
    ASSERT_FALSE(titleBar.isEmpty());
    auto tipShows = [&] {
        return m_session.waitForWindows(
            m_nimbrel.pid(), [&](const std::vector<Rect>& w) { return w.size() == shown.size() + 1; }, 20s);
    };
    auto tipGone = [&] {
        return m_session.waitForWindows(
            m_nimbrel.pid(), [&](const std::vector<Rect>& w) { return w.size() == shown.size(); }, 20s);
    };

    m_session.moveTo({ tile.left + 18, tile.top + 17 });
    m_session.moveTo({ tile.left + 19, tile.top + 17 });
    ASSERT_TRUE(tipShows()) << "no tip over the tile's icon";
    m_session.moveTo({ 900, 600 });
    ASSERT_TRUE(tipGone()) << "the tip stays after the pointer left";

    // Straight on to a zone of the title bar: whether the grace period still runs or not, the
    // close button's tip opens and stays while the pointer rests there.
    m_session.moveTo({ titleBar.right - 5, titleBar.top + 6 });
    m_session.moveTo({ titleBar.right - 6, titleBar.top + 6 });
    EXPECT_TRUE(tipShows()) << "no second tip over the title bar's close button" << m_nimbrel.log();
}

TEST_F(DesktopTrayEndToEnd, ATeskThatStartsAlertingNotifiesUnlessTheSettingIsOff)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    FakeNotificationServer server(bus.address(), { QStringLiteral("actions"), QStringLiteral("body") });
    ASSERT_TRUE(server.owned);

    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled ? "desktopnotify on" : "desktopnotify off");
        m_release = false;
        int requestsBefore = m_server.hits();
        NimbrelProcess nimbrel(m_session.display());
        nimbrel.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        if (!enabled)
            nimbrel.writePreferences(
                "\t<settings>\r\n\t\t<desktopnotify>false</desktopnotify>\r\n\t</settings>\r\n");
        size_t before = server.received.size();
        addAlertingTesk(nimbrel);
        ASSERT_TRUE(nimbrel.start());
        ASSERT_TRUE(trayTooltipBecomes(nimbrel, "Varnhold Nimbrel - No Alerts")) << nimbrel.log();
        ASSERT_TRUE(m_server.waitForRequests(requestsBefore + 1, 30s)) << nimbrel.log();
        m_release = true;
        ASSERT_TRUE(trayTooltipBecomes(nimbrel, "Varnhold Nimbrel - 1 Alert Active")) << nimbrel.log();
        if (enabled) {
            ASSERT_TRUE(eventually([&] { return server.received.size() > before; }, 20s)) << nimbrel.log();
            EXPECT_EQ(server.received.back().summary, "gale.tesk");
            EXPECT_NE(server.received.back().body.find(headline), std::string::npos)
                << server.received.back().body;
        } else {
            // Alerts are gathered for two seconds before one notification goes.
            settle(3500ms);
        }
        settle(300ms);
        EXPECT_EQ(server.received.size(), before + (enabled ? 1 : 0));
        EXPECT_TRUE(nimbrel.terminate());
    }
}

}
