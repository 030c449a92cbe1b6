/*
 * Stands in for BarRequests: commands, menu points, tip texts and move offsets go into public
 * vectors in the order the bars asked. moveTilesBy also moves the components listed in tiles, so a
 * test sees the bars drag the tiles along. sent tells whether any command with a given code
 * arrived.
 */
#pragma once

#include "presentation/BarRequests.h"
#include "toolkit/Component.h"
#include "toolkit/WindowPosBatch.h"

#include <string>
#include <utility>
#include <vector>

// Records what the bars ask; moves the components it was given like the tiles.
class FakeBarRequests final : public BarRequests
{
public:
    std::vector<std::pair<BarCommand, int>> commands;
    std::vector<Point> menus;
    std::vector<std::string> tips;
    std::vector<Point> moves;
    std::vector<Component*> tiles;

    void command(BarCommand code, int argument) override { commands.emplace_back(code, argument); }
    // Queues each tile at its current corner plus the offset, then ends the batch, so every tile
    // is moved by the same offset in one batch.
    void moveTilesBy(WindowPosBatch& batch, int dx, int dy) override
    {
        moves.push_back({ dx, dy });
        for (Component* tile : tiles) {
            Rect b = tile->bounds();
            batch.deferMove(*tile, b.left + dx, b.top + dy, 0, 0);
        }
        batch.end();
    }
    void showMenuAt(Point p) override { menus.push_back(p); }
    void showTip(Point, std::string_view text) override { tips.emplace_back(text); }

    // Matches on the code alone; the argument sent with it is ignored.
    bool sent(BarCommand code) const
    {
        for (const auto& c : commands) {
            if (c.first == code)
                return true;
        }
        return false;
    }
};
