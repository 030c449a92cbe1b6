#pragma once

#include "toolkit/MonitorSource.h"
#include "toolkit/Peer.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Toolkit.h"

#include <functional>
#include <string>
#include <vector>

// A canvas peer that keeps the rectangles its canvas asked to repaint (empty: all of it) and
// counts the times it was put on top.
class RepaintRecorder final : public Peer
{
public:
    RepaintRecorder(std::vector<Rect>& repaints, int& raises)
        : Peer(PeerKind::Canvas)
        , m_repaints(repaints)
        , m_raises(raises)
    { }

    bool handle(PeerCommand command, const PeerArgs& args) override
    {
        if (command == PeerCommand::Invalidate)
            m_repaints.push_back(args.rect);
        if (command == PeerCommand::SetTopmost && args.flag)
            ++m_raises;
        return true;
    }
    uint64_t nativeWindow() const override { return 0; }
    bool hasWindow() const override { return false; }

private:
    std::vector<Rect>& m_repaints;
    int& m_raises;
};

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

// A toolkit without windows: components get no peer (canvases a repaint recorder when asked),
// posted work runs at once on the calling thread (the test's thread is the user-interface
// thread) unless the test holds it, menus answer the id the test chose.
class FakeToolkit final : public Toolkit
{
public:
    FakeMonitors monitors;
    int menuAnswer { 0 };
    std::vector<std::string> lastMenu;
    // Canvases made while set record their repaints here.
    bool recordRepaints { false };
    std::vector<Rect> repaints;
    int raises { 0 };
    // While set, posted work waits in `held` until runHeld.
    bool holdPosts { false };
    int cursorReads { 0 };
    std::vector<std::function<void()>> held;

    void runHeld()
    {
        std::vector<std::function<void()>> work = std::move(held);
        held.clear();
        for (auto& w : work)
            w();
    }

    bool isUserInterfaceThread() const override { return true; }
    void post(std::function<void()> work) override
    {
        if (holdPosts)
            held.push_back(std::move(work));
        else
            work();
    }
    bool send(std::function<void()> work) override
    {
        work();
        return true;
    }
    std::unique_ptr<Peer> createPeer(PeerKind kind, Component&) override
    {
        if (recordRepaints && kind == PeerKind::Canvas)
            return std::make_unique<RepaintRecorder>(repaints, raises);
        return nullptr;
    }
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
    Point cursorPosition() override
    {
        ++cursorReads;
        return monitors.cursor;
    }
    void beep() override { }
};
