/*
 * Stands in for the application: its answers are fixed or set by the test and the calls it gets
 * are recorded for later checks. Flags and counters are atomics that any thread may read; links,
 * tooltips, glow levels and rows are vectors that share the one mutex. Each tile it creates is a
 * fresh FakeTile. The rows vector copies the host's list by inserting and erasing at the indices
 * given, and rowsNow and tooltipsNow return copies taken under the lock.
 */
#pragma once

#include "FakeTile.h"

#include "docs/CollectionHost.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An application around the collection that records what it is asked; its tiles are fakes.
class FakeHost final : public CollectionHost
{
public:
    bool isOnline() const override { return online; }
    void setOnline(bool value) override { online = value; }
    bool alwaysOnTop() const override { return true; }
    uint8_t alpha() const override { return 200; }
    void restoreIfMinimised() override { }
    void bringToFront() override { ++broughtToFront; }
    void layoutMainWindow() override { ++layouts; }
    void setRefreshing(bool value) override { refreshing = value; }
    void openLink(std::string_view link) override
    {
        std::lock_guard guard(mutex);
        links.emplace_back(link);
    }
    std::unique_ptr<TileView> createTile(TeskDocument&) override { return std::make_unique<FakeTile>(); }
    void setTrayBusy(bool value) override { trayBusy = value; }
    void setTrayTooltip(std::string_view text) override
    {
        std::lock_guard guard(mutex);
        tooltips.emplace_back(text);
    }
    void advanceTrayAnimation() override { ++trayFrames; }
    void resetTrayAnimation() override { ++trayResets; }
    void setGlowLevel(int level) override
    {
        std::lock_guard guard(mutex);
        glowLevels.push_back(level);
    }
    void teskRowAdded(int index, std::string_view title, bool shown) override
    {
        std::lock_guard guard(mutex);
        // A hidden row is stored with a " (hidden)" suffix; the index is used as given, so it must
        // lie between 0 and rows.size().
        rows.insert(rows.begin() + index, std::string(title) + (shown ? "" : " (hidden)"));
    }
    void teskRowRemoved(int index) override
    {
        std::lock_guard guard(mutex);
        // The index must name an existing row.
        rows.erase(rows.begin() + index);
    }

    std::vector<std::string> rowsNow()
    {
        std::lock_guard guard(mutex);
        // Returns a copy, so the caller reads it without holding the lock.
        return rows;
    }
    std::vector<std::string> tooltipsNow()
    {
        std::lock_guard guard(mutex);
        return tooltips;
    }

    std::atomic<bool> online { true };
    std::atomic<bool> refreshing { false };
    std::atomic<bool> trayBusy { false };
    std::atomic<int> broughtToFront { 0 };
    std::atomic<int> layouts { 0 };
    std::atomic<int> trayFrames { 0 };
    std::atomic<int> trayResets { 0 };
    std::mutex mutex;
    std::vector<std::string> links;
    std::vector<std::string> tooltips;
    std::vector<int> glowLevels;
    std::vector<std::string> rows;
};
