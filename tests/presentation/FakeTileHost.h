/*
 * Stands in for TileHost in the tile tests. Its public fields give the values the tiles read, such
 * as the grid origin, the collection settings, the band height and the renderer. Its counters and
 * vectors record what the tiles request. The monitor list is built on the FakeToolkit's monitors.
 * measureTitle gives a fixed-width measure, so tests can predict item sizes.
 */
#pragma once

#include "docs/CollectionSettings.h"
#include "presentation/FakeToolkit.h"
#include "presentation/TeskTile.h"
#include "presentation/TileHost.h"
#include "toolkit/MonitorList.h"

#include <algorithm>
#include <string>
#include <vector>

// The tile's surroundings with values the tests set: the grid origin, the monitors, the
// collection's values; it records what the tiles ask.
class FakeTileHost final : public TileHost
{
public:
    explicit FakeTileHost(FakeToolkit& toolkit)
        : m_monitors(toolkit.monitors)
    { }

    // The default grid origin is the corner that a start without preferences uses.
    Point origin { 50, 63 };
    CollectionSettings settings;
    int band { 5 };
    bool developer { false };
    bool setupExists { false };
    bool setupOpen { false };
    int setupsOpened { 0 };
    int frontRequests { 0 };
    int quits { 0 };
    int cacheEmptied { 0 };
    int passRequests { 0 };
    // Requests for a pass that something besides the autoscroll needs.
    int urgentPassRequests { 0 };
    std::vector<bool> onlineRequests;
    TeskTile* active { nullptr };
    const ImageStore* pictures { nullptr };
    TileRenderer* tileRenderer { nullptr };
    HoverTips* hoverTips { nullptr };
    // The titles measured, in order (an empty title asks for the line height alone).
    std::vector<std::string> measuredTitles;

    Point gridOrigin() const override { return origin; }
    MonitorList& monitors() override { return m_monitors; }
    const CollectionSettings& collectionSettings() const override { return settings; }
    int bandHeight() const override { return band; }
    TileRenderer* renderer() override { return tileRenderer; }
    HoverTips* tips() override { return hoverTips; }
    const ImageStore* images() const override { return pictures; }
    Point measureTitle(std::string_view title, bool) override
    {
        if (!title.empty())
            measuredTitles.emplace_back(title);
        return { 6 * static_cast<int>(title.size()), 13 };
    }
    TeskTile* activeTile() const override { return active; }
    void setActiveTile(TeskTile* tile) override { active = tile; }
    void bringTilesToFront() override { ++frontRequests; }
    // Clears the active tile only when it is the one being forgotten.
    void forgetTile(TeskTile& tile) override
    {
        if (active == &tile)
            active = nullptr;
    }
    // Places every tile at cell 0, 0, whatever the flag.
    void placeTile(TeskTile& tile, bool) override { tile.setCell(0, 0); }
    void setOnline(bool on) override { onlineRequests.push_back(on); }
    bool developerMode() const override { return developer; }
    bool hasSetup(const TeskDocument&) const override { return setupExists; }
    bool isSetupOpen(const TeskDocument&) const override { return setupOpen; }
    void openSetup(TeskDocument&) override { ++setupsOpened; }
    void emptyDownloadCache() override { ++cacheEmptied; }
    void quit() override { ++quits; }
    // Counts every pass; only those not limited to autoscroll also count as urgent.
    void requestPass(TeskTile&, uint32_t, bool onlyAutoscroll) override
    {
        ++passRequests;
        urgentPassRequests += onlyAutoscroll ? 0 : 1;
    }

private:
    MonitorList m_monitors;
};
