#pragma once

#include "core/Ticker.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ApplicationActions;
class DesktopNotifications;
class TeskCollection;
class TeskDocument;
class TeskItem;
class Toolkit;

// Tells the desktop when Tesks start alerting: one notification with the Tesk's title as its
// summary and up to three of its alerting headlines as its body. Tesks that start alerting
// within two seconds of the first share one notification (their titles joined, the headlines
// in the order the Tesks started). Headlines told in an earlier notification are left out
// while the Tesk has alerting headlines not told yet. Clicking the notification opens the first headline as a
// click on its item would (the item becomes visited), or brings the program to the front when
// that item has no link or is gone. Tesks alerting when the notifier first looks (restored at
// start) do not notify.
//
// tick runs on the ticker thread and reads the Tesks there, as the collection's own tick does;
// the notification goes out on the user-interface thread, and only while enabled answers true
// there (the "desktopnotify" setting).
class AlertNotifier final : public TickerClient
{
public:
    AlertNotifier(TeskCollection&, DesktopNotifications&, Toolkit&, ApplicationActions&, std::function<bool()> enabled);

    void tick(uint32_t now, uint32_t clockMs) override;
    // Until the gathered Tesks are told; nothing between (a Tesk that starts alerting wakes the
    // ticker).
    uint32_t msUntilNextTick(uint32_t now, uint32_t clockMs) const override;

    static constexpr uint32_t GatherMs = 2000;
    static constexpr int MostHeadlines = 3;

private:
    // Which item the notification opens; found again by file, then by iid or title.
    struct ItemKey
    {
        std::string fileName;
        std::string iid;
        std::string title;
    };
    struct Notification
    {
        std::string summary;
        std::string body;
        std::optional<ItemKey> first;
    };

    Notification compose();
    void send(Notification);
    void activate(const std::optional<ItemKey>&);

    TeskCollection& m_collection;
    DesktopNotifications& m_notifications;
    Toolkit& m_toolkit;
    ApplicationActions& m_actions;
    std::function<bool()> m_enabled;

    // Ticker thread only. Documents are compared as addresses, never followed outside the
    // collection's lock.
    std::vector<const TeskDocument*> m_alerting;
    std::vector<const TeskDocument*> m_batch;
    // Headlines told already: a Tesk that alerts again tells what is new since.
    std::map<const TeskDocument*, std::set<const TeskItem*>> m_told;
    uint32_t m_batchStart { 0 };
    bool m_looked { false };
};
