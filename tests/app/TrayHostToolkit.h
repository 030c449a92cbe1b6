/*
 * TrayHostToolkit hands out TrayHostPeer only for the application frame. That peer writes each
 * tray icon and tip request into the toolkit's TrayHost, where tests read them and switch the
 * tray's presence. post only queues work while send runs it at once, so a test decides when posted
 * passes run by calling drain. The cursor position comes from the headless monitors' pointer,
 * which tests move.
 */
#pragma once

// A toolkit without windows whose application frame has a tray that the test puts up and
// takes down; the pictures and tips set on the icon are recorded. Posted work waits until the
// test drains it.

#include "toolkit/Peer.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Toolkit.h"
#include "toolkit/ToolkitEvents.h"

#include "support/HeadlessToolkit.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TrayHost
{
    bool present { false };
    std::vector<int> iconsShown;
    std::vector<std::string> tips;
};

class TrayHostPeer final : public Peer
{
public:
    explicit TrayHostPeer(TrayHost& host)
        : Peer(PeerKind::AppFrame)
        , m_host(host)
    { }

    bool handle(PeerCommand command, const PeerArgs& args) override
    {
        switch (command) {
        case PeerCommand::IsTrayAvailable:
            // The tray's presence is whatever the test put in present.
            return m_host.present;
        case PeerCommand::SetTrayIcon:
            // An icon request records its value and also its text as a tip, so tips grows on both
            // commands.
            m_host.iconsShown.push_back(args.value);
            m_host.tips.emplace_back(args.text);
            return true;
        case PeerCommand::SetTrayTip:
            m_host.tips.emplace_back(args.text);
            return true;
        default:
            // Commands the tests do not watch answer true.
            return true;
        }
    }
    uint64_t nativeWindow() const override { return 0; }
    bool hasWindow() const override { return false; }

private:
    TrayHost& m_host;
};

class TrayHostToolkit final : public Toolkit
{
public:
    bool isUserInterfaceThread() const override { return true; }
    void post(std::function<void()> work) override { posted.push_back(std::move(work)); }
    bool send(std::function<void()> work) override
    {
        work();
        return true;
    }
    std::unique_ptr<Peer> createPeer(PeerKind kind, Component&) override
    {
        if (kind == PeerKind::AppFrame)
            return std::make_unique<TrayHostPeer>(tray);
        // Every other kind gets no peer.
        return nullptr;
    }
    MonitorSource& monitorSource() override { return monitors; }
    int trackPopupMenu(const PopupMenu&, Point, Component*) override { return 0; }
    void messageBox(std::string_view, std::string_view, MessageBoxIcon) override { }
    bool askYesNo(std::string_view, std::string_view) override { return false; }
    Point cursorPosition() override { return monitors.pointer; }
    void beep() override { }

    // Runs the posted work, including work posted meanwhile; answers how many ran.
    int drain()
    {
        int ran = 0;
        // The queue is checked again after each item, so work posted by running work runs in the
        // same drain and is counted.
        while (!posted.empty()) {
            // Each item is moved out and popped before it runs, so it can post more without
            // touching the one being run.
            std::function<void()> work = std::move(posted.front());
            posted.pop_front();
            work();
            ++ran;
        }
        return ran;
    }

    TrayHost tray;
    HeadlessMonitors monitors;
    std::deque<std::function<void()>> posted;
};
