#pragma once

#include "toolkit/MonitorSource.h"
#include "toolkit/Peer.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Toolkit.h"

#include <string>
#include <vector>

// Work areas and a pointer the tests set.
class FakeMonitors final : public MonitorSource
{
public:
    std::vector<Rect> areas { Rect { 0, 0, 1920, 1080 } };
    Point cursor { -1000, -1000 };
    uint64_t generationCount { 0 };

    std::vector<Rect> workAreas() override { return areas; }
    Point cursorPosition() override { return cursor; }
    uint64_t generation() override { return generationCount; }
};

// A toolkit without windows: components get no peer, work runs at once on the calling thread
// (the test's thread is the user-interface thread), menus answer the id the test chose.
class FakeToolkit final : public Toolkit
{
public:
    FakeMonitors monitors;
    int menuAnswer { 0 };
    std::vector<std::string> lastMenu;

    bool isUserInterfaceThread() const override { return true; }
    void post(std::function<void()> work) override { work(); }
    bool send(std::function<void()> work) override
    {
        work();
        return true;
    }
    std::unique_ptr<Peer> createPeer(PeerKind, Component&) override { return nullptr; }
    MonitorSource& monitorSource() override { return monitors; }
    int trackPopupMenu(const PopupMenu& menu, Point, Component*) override
    {
        lastMenu.clear();
        for (int i = 0; i < menu.count(); ++i) {
            std::string text = menu.isSeparator(i) ? "-" : std::string(menu.itemText(i));
            if (menu.itemState(i) == MenuItemState::Greyed)
                text += " (greyed)";
            lastMenu.push_back(text);
        }
        return menuAnswer;
    }
    void messageBox(std::string_view, std::string_view, MessageBoxIcon) override { }
    bool askYesNo(std::string_view, std::string_view) override { return false; }
    Point cursorPosition() override { return monitors.cursor; }
    void beep() override { }
};
