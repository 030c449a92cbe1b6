/*
 * Tests desktop notifications for Tesks that start alerting, using a private session bus and a
 * fake notification server that records what it receives and can click it. The fixture loads two
 * Tesk documents into a collection backed by a job pool. The test advances the notifier's clock by
 * hand, 25 ms per tick, and then drains the posted work to the user-interface thread. The notifier
 * looks once at the start, gathers alerting Tesks for AlertNotifier::GatherMs, and sends one
 * notification; a click opens the first headline or brings the program forward. The last cases
 * drive DBusDesktopNotifications directly.
 */
#include "presentation/AlertNotifier.h"

#include "FakeActions.h"
#include "FakeNotificationServer.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "docs/TeskCollection.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "net/BrowserList.h"
#include "support/Eventually.h"
#include "support/GuiApplication.h"
#include "support/HeadlessToolkit.h"
#include "support/PrivateSessionBus.h"
#include "support/TemporaryFolder.h"
#include "toolkit/qt/DBusDesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>

#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the condition holds or the limit passes.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 20'000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the timer, so a condition that already holds returns at
    // once. Each pass handles events for at most 20 ms.
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop for a while, for things that must not happen.
void settle(int ms = 400)
{
    // The condition never holds, so this always handles events for the full time.
    waitUntil([] { return false; }, ms);
}

std::string teskFile(const std::string& title)
{
    // A minimal Tesk: a title for the notification summary and a script whose onRefresh returns
    // true.
    return "<tesk><identity><title>" + title
        + "</title></identity>"
          "<teskscript><![CDATA[function onRefresh () { return true; }]]></teskscript></tesk>";
}

class DesktopNotification : public testing::Test
{
protected:
    DesktopNotification()
        : pool(0)
    {
        // The pool starts with no threads and then gets one thread for each listed job kind.
        ensureOffscreenGuiApplication();
        // Process state is reset here and again in the destructor, so no test inherits anything
        // from the one before.
        Process::resetForTests();
        for (JobKind kind : { JobKind::Background, JobKind::FolderWatch, JobKind::Script, JobKind::Download })
            pool.addThread(kind);
        std::filesystem::create_directory(root.file("mytesks"));
        root.write("mytesks/a.tesk", teskFile("Alpha News"));
        root.write("mytesks/b.tesk", teskFile("Beta News"));
        // The collection reads the mytesks folder under the temporary root. load has to run before
        // tesk() can find any document.
        collection = std::make_unique<TeskCollection>(nullptr, root.path(), nullptr, RefreshRunnerFactory {},
            EngineServices { .jobPool = &pool, .browsers = &browsers });
        collection->load();
    }
    ~DesktopNotification() override
    {
        // The notifier was built over the collection, so it is dropped first, and both are gone
        // before the process state is reset.
        notifier.reset();
        collection.reset();
        Process::resetForTests();
    }

    // The notifier over a client connection to the private bus.
    void startNotifier()
    {
        // Each call gets a unique connection name, so several clients can share the one private
        // bus within a test.
        notifications = std::make_unique<DBusDesktopNotifications>(
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), uniqueConnectionName("client")));
        // enabled is read through the lambda at every check, so a test can switch notifications
        // off and on just by assigning to it.
        notifier = std::make_unique<AlertNotifier>(
            *collection, *notifications, toolkit, actions, [this] { return enabled; });
        // Tesks that already alert at this first look are never announced, as the
        // restored-alerting test checks.
        notifier->tick(0, clock); // the first look
    }

    // Finds a document by file name. A miss records a failure but still returns the first
    // document, so the test can run on.
    TeskDocument& tesk(const char* fileName)
    {
        for (int i = 0; i < collection->count(); ++i) {
            if (collection->at(i)->fileName() == fileName)
                return *collection->at(i);
        }
        ADD_FAILURE() << fileName;
        return *collection->at(0);
    }

    TeskItem* addHeadline(TeskDocument& document, const std::string& title, const std::string& link = {})
    {
        // The item is created for its document and then handed to it; the returned pointer refers
        // to the item the document now holds.
        auto item = std::make_unique<TeskItem>(document);
        item->setTitle(title);
        // An empty link leaves the item without one; the click test relies on this to fall back to
        // bringing the program forward.
        if (!link.empty())
            item->setLink(link);
        TeskItem* added = item.get();
        document.addItem(std::move(item));
        return added;
    }

    // Ticks the notifier through the given milliseconds, 25 at a time, then hands what it
    // posted to the user-interface thread.
    void run(uint32_t ms)
    {
        // The loop counts whole ticks: 100 ms gives four ticks and 110 ms gives five, so the clock
        // can run up to 24 ms past the request.
        for (uint32_t passed = 0; passed < ms; passed += 25) {
            clock += 25;
            notifier->tick(0, clock);
        }
        toolkit.drain();
    }

    TemporaryFolder root;
    JobPool pool;
    // The resolver given to the browser list returns an empty string for every name.
    BrowserList browsers { [](std::string_view) { return std::string(); } };
    std::unique_ptr<TeskCollection> collection;
    PrivateSessionBus bus;
    HeadlessToolkit toolkit;
    FakeActions actions;
    bool enabled { true };
    uint32_t clock { 1000 };
    std::unique_ptr<DBusDesktopNotifications> notifications;
    std::unique_ptr<AlertNotifier> notifier;
};

// These server capabilities lack body-markup, so bodies arrive exactly as sent.
const QStringList plainServer { "actions", "body" };

TEST_F(DesktopNotification, ATeskThatStartsAlertingSendsOneNotificationWithItsTitleAndHeadlines)
{
    ASSERT_FALSE(bus.address().empty());
    FakeNotificationServer server(bus.address(), plainServer);
    ASSERT_TRUE(server.owned);
    startNotifier();
    TeskDocument& alpha = tesk("a.tesk");
    // This headline is added before alert-on-new is switched on, so it is not new and stays out of
    // the notification.
    addHeadline(alpha, "Known before"); // not new: no alert
    alpha.alertRules().setAlertOnNew(true);
    for (const char* title : { "First", "Second", "Third", "Fourth" })
        addHeadline(alpha, title);
    ASSERT_TRUE(alpha.alerting());

    // 100 ms short of the gathering time nothing may be sent yet; the following 200 ms cross that
    // time.
    run(AlertNotifier::GatherMs - 100);
    settle(200);
    EXPECT_TRUE(server.received.empty()); // still gathering
    run(200);
    ASSERT_TRUE(waitUntil([&] { return !server.received.empty(); }));
    // Another 5 s of ticks checks that the same alert is not sent a second time.
    run(5000);
    settle();
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].application, "Nimbrel");
    EXPECT_EQ(server.received[0].summary, "Alpha News");
    // Four new headlines were added, but the body carries only the first three, one per line.
    EXPECT_EQ(server.received[0].body, "First\nSecond\nThird");
    // The default action is the one that a click on the notification invokes.
    EXPECT_TRUE(server.received[0].actions.contains("default"));
}

TEST_F(DesktopNotification, ClickingItOpensTheFirstHeadlineThroughTheBrowserAndMarksItVisited)
{
    // A custom browser command that writes the address it is given into a file.
    root.write("browser.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                             "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n");
    ::chmod(root.file("browser.sh").c_str(), 0700);
    // The script writes to a temporary name and then renames the file, so once opened exists its
    // content is complete. %url marks where the address goes.
    browsers.loadSetting(root.file("browser.sh") + " %url");

    FakeNotificationServer server(bus.address(), plainServer);
    startNotifier();
    TeskDocument& alpha = tesk("a.tesk");
    alpha.alertRules().setAlertOnNew(true);
    // The query with its & has to reach the browser unchanged.
    TeskItem* first = addHeadline(alpha, "First", "http://127.0.0.1:9/first?a=1&b=2");
    addHeadline(alpha, "Second", "http://127.0.0.1:9/second");
    run(AlertNotifier::GatherMs + 100);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));

    server.click(server.received[0].id);
    // The click only queues index 0, the first headline, on the document; the collection's tick
    // then opens it.
    ASSERT_TRUE(waitUntil([&] { return alpha.pendingClick() == 0; }));
    collection->tick(1'700'000'000, clock); // the document performs the click
    EXPECT_TRUE(eventually([&] { return root.exists("opened"); }));
    EXPECT_EQ(root.read("opened"), "http://127.0.0.1:9/first?a=1&b=2");
    // Opening the headline marks it visited and ends its alert, and the program is not brought
    // forward.
    EXPECT_TRUE(first->visited());
    EXPECT_FALSE(first->alerting());
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(DesktopNotification, ClickingItBringsTheProgramToTheFrontWhenTheHeadlineHasNoLinkOrIsGone)
{
    FakeNotificationServer server(bus.address(), plainServer);
    startNotifier();
    TeskDocument& alpha = tesk("a.tesk");
    alpha.alertRules().setAlertOnNew(true);
    addHeadline(alpha, "Without a link");
    run(AlertNotifier::GatherMs + 100);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    // The program is set to minimised first, so the expected calls show restoring before
    // activation.
    actions.minimised = true;
    server.click(server.received[0].id);
    ASSERT_TRUE(waitUntil([&] { return !actions.calls.empty(); }));
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "restore animated", "front activated" }));
    // With no link to open, nothing is left queued on the document.
    EXPECT_EQ(alpha.pendingClick(), TeskDocument::NoClick);

    // A click that no longer finds a Tesk that alerts: the Tesk was reloaded meanwhile.
    TeskDocument& beta = tesk("b.tesk");
    beta.alertRules().setAlertOnNew(true);
    addHeadline(beta, "Soon gone", "http://127.0.0.1:9/gone");
    run(AlertNotifier::GatherMs + 100);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 2; }));
    // The Tesk is removed after its notification went out, so the click finds nothing to open and
    // only front activated is expected.
    collection->removeTesk(collection->indexOf(&beta));
    actions.calls.clear();
    server.click(server.received[1].id);
    ASSERT_TRUE(waitUntil([&] { return !actions.calls.empty(); }));
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "front activated" }));
}

TEST_F(DesktopNotification, TesksStartingToAlertWithinTwoSecondsShareOneNotification)
{
    FakeNotificationServer server(bus.address(), plainServer);
    startNotifier();
    TeskDocument& alpha = tesk("a.tesk");
    TeskDocument& beta = tesk("b.tesk");
    alpha.alertRules().setAlertOnNew(true);
    beta.alertRules().setAlertOnNew(true);
    addHeadline(alpha, "Alpha one");
    // Beta starts alerting 1500 ms after Alpha, inside Alpha's gathering time, so both end up in
    // one notification.
    run(1500);
    addHeadline(beta, "Beta one");
    addHeadline(beta, "Beta two");
    addHeadline(beta, "Beta three");
    run(5000);
    settle();
    ASSERT_EQ(server.received.size(), 1u);
    // Both titles are joined with a comma. The body is capped at three headlines across both
    // Tesks, which leaves Beta three untold.
    EXPECT_EQ(server.received[0].summary, "Alpha News, Beta News");
    EXPECT_EQ(server.received[0].body, "Alpha one\nBeta one\nBeta two");

    // Once both stopped alerting, starting again is news again, and tells only what was not
    // told before.
    collection->clearAlerts();
    // The 100 ms of ticks let the notifier see that nothing alerts any more, so Beta's next alert
    // counts as new.
    run(100);
    addHeadline(beta, "Beta four");
    run(AlertNotifier::GatherMs + 100);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 2; }));
    EXPECT_EQ(server.received[1].summary, "Beta News");
    // Beta three, untold the first time, comes back along with the new headline; Beta one and two
    // are not repeated.
    EXPECT_EQ(server.received[1].body, "Beta three\nBeta four");
}

TEST_F(DesktopNotification, TesksAlreadyAlertingAtTheFirstLookAndTheSettingOffSendNothing)
{
    FakeNotificationServer server(bus.address(), plainServer);
    TeskDocument& alpha = tesk("a.tesk");
    alpha.alertRules().setAlertOnNew(true);
    addHeadline(alpha, "Restored alerting");
    // Alpha already alerts when the notifier first looks, so it is never announced.
    startNotifier();
    run(AlertNotifier::GatherMs + 100);

    // The setting is read at every check, so with it off Beta's alert is not sent.
    enabled = false;
    TeskDocument& beta = tesk("b.tesk");
    beta.alertRules().setAlertOnNew(true);
    addHeadline(beta, "While switched off");
    run(AlertNotifier::GatherMs + 100);
    settle();
    EXPECT_TRUE(server.received.empty());

    // Switched on again, the next Tesk that starts alerting notifies.
    enabled = true;
    // Clearing alerts and ticking ends the current alerting, so Beta's next headline starts a new
    // one.
    collection->clearAlerts();
    run(100);
    addHeadline(beta, "Switched on");
    run(AlertNotifier::GatherMs + 100);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    // Only the new headline is sent; the one added while notifications were switched off is not
    // told.
    EXPECT_EQ(server.received[0].body, "Switched on");
}

TEST_F(DesktopNotification, WithoutAServerNothingIsSentAndNothingFailsAndALaterServerIsUsed)
{
    // No server owns the notification service on this bus yet.
    startNotifier();
    TeskDocument& alpha = tesk("a.tesk");
    alpha.alertRules().setAlertOnNew(true);
    addHeadline(alpha, "Nobody listens");
    run(AlertNotifier::GatherMs + 100);
    settle(800);
    // A send that found no server leaves no click action waiting.
    EXPECT_EQ(notifications->pendingActions(), 0u);

    FakeNotificationServer server(bus.address(), plainServer);
    ASSERT_TRUE(server.owned);
    settle(200);
    EXPECT_TRUE(server.received.empty()); // the earlier one was not kept for later
    TeskDocument& beta = tesk("b.tesk");
    beta.alertRules().setAlertOnNew(true);
    addHeadline(beta, "Now heard");
    run(AlertNotifier::GatherMs + 100);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    EXPECT_EQ(server.received[0].summary, "Beta News");
}

TEST_F(DesktopNotification, WithoutABusNothingIsSentAndNothingFails)
{
    // The address points at a socket file that was never created in the temporary folder, so the
    // connection cannot reach any bus.
    DBusDesktopNotifications nowhere(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + QString::fromStdString(root.file("no-bus")), uniqueConnectionName("none")));
    bool activated = false;
    // notify has to return without failing and must never call the activation callback.
    nowhere.notify("Alpha News", "First", [&] { activated = true; });
    settle(200);
    EXPECT_FALSE(activated);
    EXPECT_EQ(nowhere.pendingActions(), 0u);
}

TEST_F(DesktopNotification, HeadlinesReadAsTextOnServersThatReadMarkup)
{
    struct Case
    {
        QStringList capabilities;
        const char* body;
    };
    // Only a server that lists body-markup gets &, < and > escaped as entities; the summary is
    // sent unescaped in both cases.
    const Case cases[] = {
        { { "actions", "body" }, "Fish & <Chips>" },
        { { "actions", "body", "body-markup" }, "Fish &amp; &lt;Chips&gt;" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Each case gets its own server and client connection, so the client reads that case's
        // capabilities.
        FakeNotificationServer server(bus.address(), c.capabilities);
        DBusDesktopNotifications client(QDBusConnection::connectToBus(
            QString::fromStdString(bus.address()), uniqueConnectionName("client")));
        client.notify("A <b>Tesk</b>", "Fish & <Chips>", [] { });
        ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
        EXPECT_EQ(server.received[0].body, c.body);
        EXPECT_EQ(server.received[0].summary, "A <b>Tesk</b>");
    }
}

}
