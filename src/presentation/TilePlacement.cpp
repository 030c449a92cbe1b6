/*
 * Searches the grid right of and below an origin for a cell where a tile overlaps no occupied
 * rectangle, then picks one by how the monitor list would move it into a work area. findFreeCell
 * scans row by row and takes each row's first free column. It asks the monitor list to fit that
 * rectangle and sorts the candidate by the direction of the move, keeping the nearest of each
 * kind. A second pass chooses among the kinds, testing each move against the work areas before
 * accepting it.
 */
#include "presentation/TilePlacement.h"

#include "presentation/GridCell.h"
#include "toolkit/MonitorList.h"

#include <algorithm>
#include <optional>

namespace {

// A free cell from pass 1, with the move the work-area fit asked for and its squared distance from
// the origin cell: column 3, row 4 gives 25.
struct Candidate
{
    int column;
    int row;
    int dx;
    int dy;
    int distance;
};

// The kind of move a fit made: none, horizontal only, vertical only, or both; FitCount sizes the
// best array.
enum Fit { Exact, Sideways, Upright, Diagonal, FitCount };

Fit fitOf(const Candidate& c)
{
    if (c.dx == 0 && c.dy == 0)
        return Exact;
    if (c.dy == 0)
        return Sideways;
    if (c.dx == 0)
        return Upright;
    return Diagonal;
}

}

TilePlacement::TilePlacement(MonitorList& monitors)
    : m_monitors(monitors)
{ }

// Integer division rounds down and the max keeps one cell, so 2.5 cells give 2 and half a cell
// gives 1.
Size TilePlacement::wholeCells(const Rect& bounds)
{
    int width = std::max(1, bounds.width() / GridCell::Width) * GridCell::Width;
    int height = std::max(1, bounds.height() / GridCell::Height) * GridCell::Height;
    return { width, height };
}

bool TilePlacement::overlapsAny(const Rect& rect, const std::vector<Rect>& occupied)
{
    return std::any_of(occupied.begin(), occupied.end(), [&](const Rect& r) { return r.intersects(rect); });
}

PlacementChoice TilePlacement::findFreeCell(Point origin, Size tileSize, const std::vector<Rect>& occupied)
{
    // Pass 1: the first free column of every row, until a row is free at its start.
    std::optional<Candidate> best[FitCount];
    for (int row = 0; row < Rows; ++row) {
        int freeColumn = -1;
        // The scan of a row stops at its first free column, so later free columns of that row
        // never become candidates.
        for (int column = 0; column < Columns && freeColumn < 0; ++column) {
            Rect rect = Rect::fromSize(origin.x + GridCell::Width * column, origin.y + GridCell::Height * row,
                tileSize.width, tileSize.height);
            if (overlapsAny(rect, occupied))
                continue;
            freeColumn = column;
            // The fitted rectangle's offset from the unfitted one is the move the origin would
            // need.
            Rect fitted = m_monitors.fitToWorkArea(rect);
            Candidate candidate { column, row, fitted.left - rect.left, fitted.top - rect.top,
                column * column + row * row };
            std::optional<Candidate>& slot = best[fitOf(candidate)];
            if (!slot || candidate.distance < slot->distance)
                slot = candidate;
        }
        // A row free at its first column ends the scan, and rows below it are not looked at.
        if (freeColumn == 0)
            break;
    }

    // Pass 2: exact wins; otherwise the fits that keep the origin inside a work area.
    auto accepted = [&](const std::optional<Candidate>& c) {
        // A fit counts only when the origin, moved by it, lies inside some work area.
        return c && m_monitors.workAreaAt({ origin.x + c->dx, origin.y + c->dy }).has_value();
    };
    const std::optional<Candidate>* chosen = nullptr;
    if (best[Exact]) {
        chosen = &best[Exact];
    } else if (best[Sideways] && best[Upright]) {
        bool wide = tileSize.width > tileSize.height;
        const std::optional<Candidate>& first = wide ? best[Upright] : best[Sideways];
        const std::optional<Candidate>& second = wide ? best[Sideways] : best[Upright];
        if (accepted(first))
            chosen = &first;
        else if (accepted(second))
            chosen = &second;
    } else {
        // Only the first kind that has a candidate is tested; if it fails the work-area test,
        // nothing is chosen.
        for (Fit fit : { Sideways, Upright, Diagonal }) {
            if (best[fit]) {
                if (accepted(best[fit]))
                    chosen = &best[fit];
                break;
            }
        }
    }
    // No candidate, or none accepted, gives the default choice with found false.
    if (!chosen)
        return {};
    const Candidate& c = **chosen;
    return { true, c.column, c.row, c.dx, c.dy };
}
