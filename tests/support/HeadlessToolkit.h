#pragma once

// A toolkit without a window system for the logic tests of components: no peers (every
// command succeeds and does nothing), work posted to the user-interface thread runs when the
// test drains it, the pointer and the monitors' work areas are what the test sets, and popup
// menus answer the id the test chose while recording what they showed.

#include "toolkit/MonitorSource.h"
#include "toolkit/Peer.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Toolkit.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class HeadlessMonitors final : public MonitorSource
{
public:
    std::vector<Rect> workAreas() override { return areas; }
    Point cursorPosition() override { return pointer; }
    uint64_t generation() override { return generationCount; }

    void setAreas(std::vector<Rect> rects)
    {
        areas = std::move(rects);
        ++generationCount;
    }

    std::vector<Rect> areas { Rect { 0, 0, 1024, 768 } };
    Point pointer;
    uint64_t generationCount { 1 };
};

class HeadlessToolkit final : public Toolkit
{
public:
    struct ShownMenu
    {
        std::vector<std::string> texts; // "-" for a separator
        std::vector<int> ids;
        std::vector<MenuItemState> states;
        Point at;
        Component* owner { nullptr };
    };

    bool isUserInterfaceThread() const override { return true; }
    void post(std::function<void()> work) override { posted.push_back(std::move(work)); }
    bool send(std::function<void()> work) override
    {
        work();
        return true;
    }
    std::unique_ptr<Peer> createPeer(PeerKind, Component&) override { return nullptr; }
    MonitorSource& monitorSource() override { return monitors; }
    int trackPopupMenu(const PopupMenu& menu, Point at, Component* owner) override
    {
        ShownMenu shown;
        for (int i = 0; i < menu.count(); ++i) {
            shown.texts.push_back(menu.isSeparator(i) ? std::string("-") : std::string(menu.itemText(i)));
            shown.ids.push_back(menu.itemId(i));
            shown.states.push_back(menu.itemState(i));
        }
        shown.at = at;
        shown.owner = owner;
        menus.push_back(std::move(shown));
        if (duringMenu)
            duringMenu();
        return menuAnswer;
    }
    void messageBox(std::string_view, std::string_view, MessageBoxIcon) override { }
    bool askYesNo(std::string_view, std::string_view) override { return false; }
    Point cursorPosition() override { return monitors.pointer; }
    void beep() override { }

    // Runs the posted work, including work posted meanwhile.
    void drain()
    {
        while (!posted.empty()) {
            std::function<void()> work = std::move(posted.front());
            posted.pop_front();
            work();
        }
    }

    HeadlessMonitors monitors;
    std::deque<std::function<void()>> posted;
    std::vector<ShownMenu> menus;
    int menuAnswer { 0 };
    // Runs while a menu is open (to look at state the menu's owner keeps meanwhile).
    std::function<void()> duringMenu;
};
