/*
 * Keeps menu items in three parallel arrays indexed alike, with a missing text marking a
 * separator. The read accessors answer neutral values out of range, and track hands the whole menu
 * to the toolkit.
 */
#include "toolkit/PopupMenu.h"

#include "toolkit/Toolkit.h"

PopupMenu::PopupMenu(Toolkit& toolkit)
    : m_toolkit(toolkit)
{ }

PopupMenu::~PopupMenu() = default;

void PopupMenu::addItem(std::optional<std::string_view> text, int id, MenuItemState state)
{
    // When full, the arrays grow by two (0, 2, 4, …) and the existing entries are moved into the
    // fresh arrays before the new item is appended.
    if (m_count == m_capacity) {
        int capacity = m_capacity + 2;
        auto texts = std::make_unique<std::optional<std::string>[]>(capacity);
        auto ids = std::make_unique<int[]>(capacity);
        auto states = std::make_unique<MenuItemState[]>(capacity);
        for (int i = 0; i < m_count; ++i) {
            texts[i] = std::move(m_texts[i]);
            ids[i] = m_ids[i];
            states[i] = m_states[i];
        }
        m_texts = std::move(texts);
        m_ids = std::move(ids);
        m_states = std::move(states);
        m_capacity = capacity;
    }
    if (text) {
        m_texts[m_count] = std::string(*text);
        m_ids[m_count] = id;
        m_states[m_count] = state;
    } else {
        // A separator stores id 0 and Normal, whatever was passed.
        m_texts[m_count] = std::nullopt;
        m_ids[m_count] = 0;
        m_states[m_count] = MenuItemState::Normal;
    }
    ++m_count;
}

bool PopupMenu::isSeparator(int index) const
{
    return index >= 0 && index < m_count && !m_texts[index];
}

std::string_view PopupMenu::itemText(int index) const
{
    if (index < 0 || index >= m_count || !m_texts[index])
        return {};
    return *m_texts[index];
}

int PopupMenu::itemId(int index) const
{
    // An index out of range answers 0, the same value as a dismissed menu.
    return index >= 0 && index < m_count ? m_ids[index] : 0;
}

MenuItemState PopupMenu::itemState(int index) const
{
    return index >= 0 && index < m_count ? m_states[index] : MenuItemState::Normal;
}

int PopupMenu::track(int x, int y, Component* owner)
{
    return m_toolkit.trackPopupMenu(*this, { x, y }, owner);
}
