/*
 * Checks the application menu against a headless toolkit and fake actions. The toolkit records
 * every menu it shows and answers it with a preset entry number. The fake actions expose the
 * program's state flags and log each command they receive. Opening the menu both shows it at the
 * given point and carries out the chosen entry, while run executes an entry number directly and
 * reports whether it knew it. Paired entries change their text with the state flags, and Minimize
 * is greyed when no tray exists.
 */
#include "presentation/ApplicationMenu.h"

#include "FakeActions.h"
#include "support/HeadlessToolkit.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

class ApplicationMenuTest : public testing::Test
{
protected:
    HeadlessToolkit toolkit;
    FakeActions actions;
    // The help address is handed to the menu here, so Online Help can be checked against it rather
    // than against the built-in support page address tested at the end.
    ApplicationMenu menu { toolkit, actions, "http://127.0.0.1:9/support/" };

    // Shows the menu at (300, 400) and returns the record the toolkit appended last.
    const HeadlessToolkit::ShownMenu& openMenu()
    {
        menu.open({ 300, 400 }, nullptr);
        return toolkit.menus.back();
    }
};

TEST_F(ApplicationMenuTest, TheEntriesFollowTheProgramsState)
{
    struct Case
    {
        const char* state;
        bool alerting;
        bool online;
        bool preferences;
        bool minimised;
        Texts expected;
    };
    const Case cases[] = {
        { "at rest", false, true, false, false,
            { "Refresh Tesks", "Disconnect", "-", "Show Preferences", "-", "Online Help", "Minimize", "-", "Exit" } },
        { "one alerting", true, true, false, false,
            { "Refresh Tesks", "Clear Alerts", "Disconnect", "-", "Show Preferences", "-", "Online Help", "Minimize",
                "-", "Exit" } },
        { "off line, preferences shown, minimised", false, false, true, true,
            { "Refresh Tesks", "Connect", "-", "Hide Preferences", "-", "Online Help", "Restore", "-", "Exit" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Alerting adds Clear Alerts after the first entry. Online, preferences and minimised each
        // pick the text of one toggling pair.
        actions.alerting = c.alerting;
        actions.online = c.online;
        actions.preferences = c.preferences;
        actions.minimised = c.minimised;
        const HeadlessToolkit::ShownMenu& shown = openMenu();
        EXPECT_EQ(shown.texts, c.expected);
        EXPECT_EQ(shown.at, (Point { 300, 400 }));
    }
}

TEST_F(ApplicationMenuTest, EachEntryAnswersItsNumberAndCarriesOutItsCommand)
{
    struct Case
    {
        const char* text;
        int id;
        std::vector<std::string> calls;
    };
    actions.alerting = true;
    const Case cases[] = {
        { "Refresh Tesks", 1, { "refresh all" } },
        { "Clear Alerts", 7, { "clear alerts" } },
        { "Disconnect", 2, { "offline" } },
        { "Show Preferences", 3, { "show preferences" } },
        { "Online Help", 4, { "open http://127.0.0.1:9/support/" } },
        { "Minimize", 5, { "minimise animated" } },
        { "Exit", 6, { "quit" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        actions.calls.clear();
        // This is reset for every case, so the fifth entry reads Minimize and its number minimises
        // rather than restores.
        actions.minimised = false;
        toolkit.menuAnswer = c.id;
        const HeadlessToolkit::ShownMenu& shown = openMenu();
        auto at = std::find(shown.texts.begin(), shown.texts.end(), c.text);
        ASSERT_NE(at, shown.texts.end());
        // The number shown beside the text must equal the one the toolkit answers with, so both
        // the text-to-number mapping and the command it runs are checked.
        EXPECT_EQ(shown.ids[size_t(at - shown.texts.begin())], c.id);
        EXPECT_EQ(actions.calls, c.calls);
    }
}

TEST_F(ApplicationMenuTest, TheSecondEntriesOfThePairsUndoTheFirst)
{
    actions.online = false;
    actions.preferences = true;
    actions.minimised = true;
    // With every pair in its second state, ids 2, 3 and 5 run the reverse commands, in that order.
    for (int id : { 2, 3, 5 })
        EXPECT_TRUE(menu.run(id));
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "online", "hide preferences", "restore animated" }));
}

TEST_F(ApplicationMenuTest, DismissingTheMenuOrAnUnknownNumberDoesNothing)
{
    toolkit.menuAnswer = 0;
    // An answer of 0 means the menu was dismissed. open passes it back and runs nothing, and run
    // rejects numbers outside the known ones.
    EXPECT_EQ(menu.open({ 1, 1 }, nullptr), 0);
    EXPECT_FALSE(menu.run(8));
    EXPECT_FALSE(menu.run(-1));
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(ApplicationMenuTest, WithoutATrayMinimizeIsGreyedAndHidesNothing)
{
    actions.tray = false;
    const HeadlessToolkit::ShownMenu& shown = openMenu();
    auto at = std::find(shown.texts.begin(), shown.texts.end(), "Minimize");
    ASSERT_NE(at, shown.texts.end());
    EXPECT_EQ(shown.states[size_t(at - shown.texts.begin())], MenuItemState::Greyed);
    // Without a tray, run still accepts entry 5 but leaves the window as it was.
    EXPECT_TRUE(menu.run(5));
    EXPECT_FALSE(actions.minimised);

    actions.minimised = true; // minimised while a tray existed: the way back stays open
    // Index 6 holds the Minimize/Restore entry when Clear Alerts is absent, as in the first test's
    // lists; here it reads Restore and stays enabled.
    EXPECT_EQ(openMenu().states[6], MenuItemState::Normal);
}

TEST(ApplicationMenuHelp, OpensTheVendorsSupportPage)
{
    std::string address = ApplicationMenu::supportPageAddress();
    EXPECT_EQ(address.rfind("https://", 0), 0u);
    EXPECT_EQ(address.substr(address.size() - 9), "/support/");
}

}
