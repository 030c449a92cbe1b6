#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Component;
class Toolkit;

enum class MenuItemState : int {
    Normal = 0,
    Greyed = 1, // shown greyed, never chosen
};

// A context menu built by the caller on the stack, shown modally by track and never kept: each
// showing builds a fresh native menu. Ids are the caller's small positive numbers; 0 means
// dismissed. The arrays grow by two entries at a time.
class PopupMenu
{
public:
    explicit PopupMenu(Toolkit&);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Shows the menu at the screen point (on the user-interface thread) and answers the chosen
    // item's id, or 0 when dismissed. The owner's window, when it has one, comes to the front.
    int track(int x, int y, Component* owner);
    // Appends an item with a copy of the text; no text is a separator (id and state ignored).
    void addItem(std::optional<std::string_view> text, int id, MenuItemState = MenuItemState::Normal);
    void addSeparator() { addItem(std::nullopt, 0); }

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    bool isSeparator(int index) const;
    // Empty for a separator or an index out of range.
    std::string_view itemText(int index) const;
    int itemId(int index) const;
    MenuItemState itemState(int index) const;

private:
    Toolkit& m_toolkit;
    std::unique_ptr<std::optional<std::string>[]> m_texts;
    std::unique_ptr<int[]> m_ids;
    std::unique_ptr<MenuItemState[]> m_states;
    int m_count { 0 };
    int m_capacity { 0 };
};
