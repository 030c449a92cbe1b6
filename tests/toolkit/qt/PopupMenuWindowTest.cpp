/*
 * Tests the popup menu in a live Qt session. track waits in the menu until it is answered, so each
 * test first arms a polling timer that acts once the popup is visible, by pressing keys, clicking,
 * or reading the QMenu's actions. It then calls track and checks the id returned, where 0 means
 * nothing was chosen. The item layout comes from fillMenu: Open 1, greyed Refresh 2, a separator,
 * then Exit 3.
 */
#include "toolkit/PopupMenu.h"

#include "toolkit/Canvas.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "WindowTest.h"

namespace {

// Once the menu is up, presses the keys (xdotool names, one after another) or clicks outside it.
void whenTheMenuIsUp(std::function<void()> input)
{
    // The timer lives on the heap and runs in the loop that track spins. It deletes itself with
    // deleteLater after acting.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, input] {
        QWidget* popup = QApplication::activePopupWidget();
        // Checked every 50 ms until a popup widget exists and is visible.
        if (!popup || !popup->isVisible())
            return;
        // Stopped before input runs, so the input is sent only once even if events are processed
        // during it.
        poll->stop();
        poll->deleteLater();
        input();
    });
    poll->start(50);
}

void pressKeys(std::vector<std::string> keys)
{
    whenTheMenuIsUp([keys] {
        for (const std::string& key : keys)
            WindowTest::session().pressKey(key);
    });
}

void fillMenu(PopupMenu& menu, bool withEnabledItems)
{
    if (withEnabledItems)
        menu.addItem("Open", 1);
    // Refresh is always greyed. Without enabled items, the menu holds only that entry and a
    // separator.
    menu.addItem("Refresh", 2, MenuItemState::Greyed);
    menu.addSeparator();
    if (withEnabledItems)
        menu.addItem("Exit", 3);
}

}

TEST(PopupMenuWindow, KeysChooseAnItemOrDismissTheMenu)
{
    struct Case
    {
        std::vector<std::string> keys;
        bool withEnabledItems;
        int expected;
    };
    // From no selection, Down reaches Open and Up wraps to Exit. In the last case Return falls on
    // nothing selectable, so only Escape ends the menu.
    const Case cases[] = {
        { { "Down", "Return" }, true, 1 },
        { { "Down", "Down", "Return" }, true, 3 }, // past the greyed entry and the separator
        { { "Up", "Return" }, true, 3 }, { { "Down", "Escape" }, true, 0 }, { { "Escape" }, true, 0 },
        { { "Down", "Return", "Escape" }, false, 0 }, // a greyed entry is never chosen
    };
    for (const Case& c : cases) {
        PopupMenu menu(WindowTest::toolkit());
        fillMenu(menu, c.withEnabledItems);
        pressKeys(c.keys);
        EXPECT_EQ(menu.track(400, 300, nullptr), c.expected) << c.keys.size() << " keys, first " << c.keys[0];
    }
}

TEST(PopupMenuWindow, AClickOutsideAnswersZeroAndAClickOnAnItemItsId)
{
    auto owner = std::make_unique<Canvas>(WindowTest::toolkit());
    owner->setBounds(nullptr, { 20, 20, 120, 80 });
    owner->setVisible(true);
    ASSERT_TRUE(waitUntilViewable(owner->nativeHandle()));

    PopupMenu menu(WindowTest::toolkit());
    fillMenu(menu, true);
    whenTheMenuIsUp([] {
        // Far below and right of a menu opened at (400, 300), so the click lands outside it.
        WindowTest::session().movePointer(1100, 900);
        WindowTest::session().click(1);
    });
    EXPECT_EQ(menu.track(400, 300, owner.get()), 0);

    QRect exitItem;
    whenTheMenuIsUp([&exitItem] {
        QWidget* popup = QApplication::activePopupWidget();
        // The last entry lies at the bottom of the menu.
        QPoint inside = popup->mapToGlobal(QPoint(popup->width() / 2, popup->height() - 8));
        WindowTest::session().movePointer(inside.x(), inside.y());
        WindowTest::session().click(1);
    });
    EXPECT_EQ(menu.track(400, 300, owner.get()), 3);
}

TEST(PopupMenuWindow, EverySeparatorShowsAtTheEndsAndSideBySide)
{
    PopupMenu menu(WindowTest::toolkit());
    menu.addSeparator();
    menu.addItem("Open", 1);
    menu.addSeparator();
    menu.addSeparator();
    menu.addItem("Exit", 2);
    menu.addSeparator();
    // Four separators, placed first, last and side by side. Each must have a non-empty geometry,
    // so none is hidden or merged.
    int separators = 0;
    int shownSeparators = 0;
    whenTheMenuIsUp([&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : popup ? popup->actions() : QList<QAction*> {}) {
            if (!action->isSeparator())
                continue;
            ++separators;
            if (!popup->actionGeometry(action).isEmpty())
                ++shownSeparators;
        }
        WindowTest::session().pressKey("Escape");
    });
    EXPECT_EQ(menu.track(400, 300, nullptr), 0);
    EXPECT_EQ(separators, 4);
    EXPECT_EQ(shownSeparators, 4);
}

TEST(PopupMenuWindow, EntriesShowAmpersandsAsTheyStand)
{
    // In Qt menus an ampersand marks a mnemonic. Each text must come back exactly as given, and
    // the entity string checks that no HTML decoding happens.
    const std::vector<std::string> texts = { "Rock & Roll", "Q&A", "&&", "Fish &amp; Chips" };
    PopupMenu menu(WindowTest::toolkit());
    for (size_t i = 0; i < texts.size(); ++i)
        menu.addItem(texts[i], int(i) + 1);
    std::vector<std::string> shown;
    whenTheMenuIsUp([&shown] {
        QWidget* popup = QApplication::activePopupWidget();
        for (QAction* action : popup->actions())
            shown.push_back(action->iconText().toStdString());
        WindowTest::session().pressKey("Escape");
    });
    EXPECT_EQ(menu.track(400, 300, nullptr), 0);
    EXPECT_EQ(shown, texts);
}

TEST(PopupMenuWindow, AVeryLongEntryIsCutShortAndTheMenuStaysNearThePoint)
{
    std::string title = "Harbour News";
    // 12 characters plus 60 × 14 gives 852, far wider than a screen.
    for (int i = 0; i < 60; ++i)
        title += " and more news";
    PopupMenu menu(WindowTest::toolkit());
    menu.addItem(title, 1);
    menu.addItem("Refresh", 2);
    QString shown;
    QRect popupBounds;
    QRect screen;
    whenTheMenuIsUp([&] {
        QWidget* popup = QApplication::activePopupWidget();
        shown = popup->actions().front()->iconText();
        popupBounds = popup->geometry();
        screen = popup->screen()->availableGeometry();
        WindowTest::session().pressKey("Escape");
    });
    EXPECT_EQ(menu.track(300, 200, nullptr), 0);
    EXPECT_TRUE(shown.startsWith("Harbour News and more news")) << shown.toStdString();
    // Ends with the single character 0x2026, so the text was cut rather than shown whole.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Limited to half the available screen width, with 64 pixels to spare for the frame and
    // margins.
    EXPECT_LE(popupBounds.width(), screen.width() / 2 + 64);
    EXPECT_EQ(popupBounds.left(), 300) << "the menu opens at the point";
}
