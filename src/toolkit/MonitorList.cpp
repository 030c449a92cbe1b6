/*
 * Caches the work areas given by a monitor source and answers placement questions against them.
 * Each lookup takes the lock and refreshes a stale cache before reading it. fitToWorkArea picks
 * one target area and slides a rectangle into it, and bringBackIfOffScreen uses it only for
 * rectangles that touch no area.
 */
#include "toolkit/MonitorList.h"

#include "toolkit/MonitorSource.h"

#include <chrono>
#include <mutex>

namespace {

constexpr int64_t refreshSeconds = 5;

// The steady clock means a change to the wall clock never delays or forces a reload.
int64_t monotonicSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Point centre(const Rect& r)
{
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

}

// An empty clock falls back to monotonicSeconds.
MonitorList::MonitorList(MonitorSource& source, std::function<int64_t()> clock)
    : m_source(source)
    , m_clock(clock ? std::move(clock) : monotonicSeconds)
{ }

void MonitorList::refreshIfNeeded()
{
    int64_t now = m_clock();
    uint64_t generation = m_source.generation();
    // Reloads on first use, after more than 5 seconds (exactly 5 still counts as fresh), or when
    // the source's generation differs from the last one seen; every caller holds the lock.
    if (m_loaded && now - m_refreshedAt <= refreshSeconds && generation == m_generation)
        return;
    m_areas = m_source.workAreas();
    m_loaded = true;
    m_refreshedAt = now;
    m_generation = generation;
}

std::vector<Rect> MonitorList::workAreas()
{
    std::lock_guard guard(m_lock);
    refreshIfNeeded();
    return m_areas;
}

Rect MonitorList::workAreaAtCursor()
{
    std::lock_guard guard(m_lock);
    refreshIfNeeded();
    if (m_areas.empty())
        return {};
    Point cursor = m_source.cursorPosition();
    for (const Rect& area : m_areas)
        if (area.contains(cursor))
            return area;
    return m_areas.front();
}

std::optional<Rect> MonitorList::workAreaAt(Point point)
{
    std::lock_guard guard(m_lock);
    refreshIfNeeded();
    for (const Rect& area : m_areas)
        if (area.contains(point))
            return area;
    return std::nullopt;
}

Rect MonitorList::fitToWorkArea(const Rect& r)
{
    std::lock_guard guard(m_lock);
    refreshIfNeeded();
    Rect area;
    // With one area or none there is nothing to choose: the single area is used, or r comes back
    // unchanged when there is none.
    if (m_areas.size() < 2) {
        area = workAreaAtCursor();
        if (m_areas.empty())
            return r;
    } else {
        int hits = 0;
        for (const Rect& candidate : m_areas) {
            if (candidate.intersects(r)) {
                ++hits;
                area = candidate;
            }
        }
        if (hits > 1)
            return r;
        if (hits == 0) {
            // The nearest centre, vertical distance counted twice; the first of equals wins.
            Point c = centre(r);
            int64_t best = -1;
            for (const Rect& candidate : m_areas) {
                Point a = centre(candidate);
                int64_t dx = a.x - c.x;
                int64_t dy = a.y - c.y;
                // The squares are taken in 64 bits; e.g. a centre 30 px to the right scores 900
                // and one 25 px below scores 1250, so the right one wins.
                int64_t distance = dx * dx + 2 * dy * dy;
                if (best < 0 || distance < best) {
                    best = distance;
                    area = candidate;
                }
            }
        }
    }
    Rect fitted = r;
    // Right is checked before left and bottom before top, so an oversized rectangle ends on the
    // left and top edges; e.g. area 0..100 and rect 90..130 gives 60..100.
    if (fitted.right > area.right)
        fitted = fitted.movedTo(fitted.left - (fitted.right - area.right), fitted.top);
    if (fitted.left < area.left)
        fitted = fitted.movedTo(area.left, fitted.top);
    if (fitted.bottom > area.bottom)
        fitted = fitted.movedTo(fitted.left, fitted.top - (fitted.bottom - area.bottom));
    if (fitted.top < area.top)
        fitted = fitted.movedTo(fitted.left, area.top);
    return fitted;
}

Rect MonitorList::bringBackIfOffScreen(const Rect& r)
{
    for (const Rect& area : workAreas()) {
        if (area.intersects(r))
            return r;
    }
    return fitToWorkArea(r);
}
