/*
 * Checks how a popup menu stores its entries: it starts with no room and grows two entries at a
 * time, keeps items and separators in the order they were added, and holds its own copy of each
 * text.
 */
#include "toolkit/PopupMenu.h"

#include <gtest/gtest.h>

#include "FakeToolkit.h"

TEST(PopupMenu, GrowsByTwoEntriesAtATime)
{
    FakeToolkit toolkit;
    PopupMenu menu(toolkit);
    EXPECT_EQ(menu.capacity(), 0);
    // Capacity grows only when it is full, and by two each time: 2 after the first item, 4 after
    // the third, 10 after the ninth.
    const int expected[] = { 2, 2, 4, 4, 6, 6, 8, 8, 10 };
    for (int i = 0; i < 9; ++i) {
        std::string text = "Item " + std::to_string(i + 1);
        menu.addItem(text, i + 1);
        EXPECT_EQ(menu.capacity(), expected[i]) << "after item " << i + 1;
    }
    EXPECT_EQ(menu.count(), 9);
    // The entries survived every growth.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(menu.itemText(i), "Item " + std::to_string(i + 1));
        EXPECT_EQ(menu.itemId(i), i + 1);
    }
}

TEST(PopupMenu, KeepsSeparatorsWhereverTheyAreAndCopiesTexts)
{
    FakeToolkit toolkit;
    PopupMenu menu(toolkit);
    std::string text = "Refresh";
    menu.addSeparator();
    menu.addItem(text, 4, MenuItemState::Greyed);
    // A nullopt text adds a separator; the 9 and Greyed passed with it are dropped and read back
    // as id 0 and Normal.
    menu.addItem(std::nullopt, 9, MenuItemState::Greyed); // id and state of a separator are ignored
    menu.addSeparator();
    // Changing the caller's string afterwards leaves the menu's text as it was.
    text = "changed";
    ASSERT_EQ(menu.count(), 4);
    EXPECT_TRUE(menu.isSeparator(0));
    EXPECT_FALSE(menu.isSeparator(1));
    EXPECT_TRUE(menu.isSeparator(2));
    EXPECT_TRUE(menu.isSeparator(3));
    EXPECT_EQ(menu.itemText(1), "Refresh");
    EXPECT_EQ(menu.itemState(1), MenuItemState::Greyed);
    EXPECT_EQ(menu.itemId(2), 0);
    EXPECT_EQ(menu.itemState(2), MenuItemState::Normal);
    // Indexes past the end read as no separator and an empty text.
    EXPECT_FALSE(menu.isSeparator(4));
    EXPECT_EQ(menu.itemText(7), "");
}
