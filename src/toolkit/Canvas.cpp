/*
 * Drives a canvas's top-level window through its peer: size, position, stacking, topmost band,
 * alpha, cursor and painting. Resize and move record the new bounds locally before sending the
 * command. Stacking requests made from other threads, deferred activations and refused placements
 * are posted to the toolkit's loop. Each posted task checks the lifetime handles of this canvas
 * and of the other canvas first. The painter is swapped through one helper, which deletes the
 * previous painter only when that painter is owned by its holder.
 */
#include "toolkit/Canvas.h"

#include "toolkit/CursorShape.h"
#include "toolkit/Painter.h"
#include "toolkit/Peer.h"
#include "toolkit/Toolkit.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Monotonic milliseconds that wall-clock changes do not affect; passed along with each placement
// warning.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}

Canvas::Canvas(Toolkit& toolkit)
    : Component(toolkit, PeerKind::Canvas)
{ }

Canvas::~Canvas()
{
    releasePeer();
    // The peer goes first, so no paint request can reach the painter while it is being deleted.
    replacePainter(nullptr);
}

bool Canvas::isFullyVisible()
{
    return peer() && peer()->handle(PeerCommand::IsFullyVisible, {});
}

void Canvas::setPainter(Painter* painter)
{
    replacePainter(painter);
}

void Canvas::replacePainter(Painter* painter)
{
    Painter* old = std::exchange(m_painter, painter);
    // Setting the same painter again keeps it alive; a painter not owned by its holder is left to
    // whoever owns it.
    if (old && old != painter && old->ownedByHolder())
        delete old;
}

void Canvas::resize(int width, int height)
{
    Rect old = bounds();
    // Negative sizes clamp to zero: resize(-5, 40) at left 10, top 20 gives the rectangle (10, 20,
    // 10, 60).
    Rect rect = Rect::fromSize(old.left, old.top, std::max(width, 0), std::max(height, 0));
    setBoundsFromWindow(rect);
    PeerArgs args;
    args.rect = rect;
    command(PeerCommand::Resize, args);
    // Only growth repaints: going from 100x50 to 120x50 repaints, going from 100x50 to 80x50 does
    // not.
    if (rect.width() > old.width() || rect.height() > old.height())
        repaint();
}

void Canvas::move(int x, int y)
{
    Rect rect = bounds().movedTo(x, y);
    setBoundsFromWindow(rect);
    PeerArgs args;
    args.rect = rect;
    command(PeerCommand::Move, args);
}

void Canvas::setZOrder(Canvas* after, ZOrderActivation activation, ZOrderRequest request)
{
    if (activation == ZOrderActivation::Activate && request == ZOrderRequest::Deferred) {
        // exchange returns the previous flag, so a second deferred request returns here until the
        // posted task has run and cleared it.
        if (m_zOrderPending.exchange(true))
            return;
        m_toolkit.post([this, alive = lifetime(),
                           afterAlive = after ? after->lifetime() : std::weak_ptr<Component*>(), after] {
            if (alive.expired())
                return;
            // The flag is cleared before placing, so any request made from this point on posts a
            // new task.
            m_zOrderPending = false;
            if (!(after && afterAlive.expired()))
                placeZOrder(after, ZOrderActivation::Activate, MaximumPlacementRetries);
        });
        return;
    }
    // Off the user-interface thread the placement is posted instead of run directly.
    if (m_toolkit.isUserInterfaceThread())
        placeZOrder(after, activation, MaximumPlacementRetries);
    else
        m_toolkit.post(
            [this, alive = lifetime(), afterAlive = after ? after->lifetime() : std::weak_ptr<Component*>(),
                after, activation] {
                if (!alive.expired() && !(after && afterAlive.expired()))
                    placeZOrder(after, activation, MaximumPlacementRetries);
            });
}

void Canvas::placeZOrder(Canvas* after, ZOrderActivation activation, int retriesLeft)
{
    PeerArgs args;
    args.other = after;
    args.flag = activation == ZOrderActivation::Activate;
    if (command(PeerCommand::SetZOrder, args))
        return;
    // Refused: warn (rarely) and try again a few times, each time from the event loop.
    m_toolkit.warnPlacementFailure(nowMs());
    // Each retry is posted with one fewer left; with MaximumPlacementRetries at 3, a refused
    // request is tried at most four times in all.
    if (retriesLeft > 0)
        m_toolkit.post(
            [this, alive = lifetime(), afterAlive = after ? after->lifetime() : std::weak_ptr<Component*>(),
                after, activation, retriesLeft] {
                if (!alive.expired() && !(after && afterAlive.expired()))
                    placeZOrder(after, activation, retriesLeft - 1);
            });
}

void Canvas::setTopmost(bool on)
{
    m_topmost = on;
    PeerArgs args;
    args.flag = on;
    command(PeerCommand::SetTopmost, args);
}

void Canvas::setAlpha(int alpha)
{
    // 300 stores 255 and -10 stores 0, and alpha() answers the stored value.
    m_alpha = std::clamp(alpha, 0, 255);
    PeerArgs args;
    args.value = m_alpha;
    command(PeerCommand::SetAlpha, args);
}

void Canvas::setCursor(CursorShape shape)
{
    PeerArgs args;
    args.value = static_cast<int>(shape);
    command(PeerCommand::SetCursor, args);
}

void Canvas::setVisible(bool visible)
{
    // A canvas is a top-level window: it is created when first shown.
    if (visible && peer() && !peer()->hasWindow())
        command(PeerCommand::CreateWindow);
    // The base class records the visibility and sends Show once the window exists.
    Component::setVisible(visible);
}

void Canvas::paintWindow(DrawSurface& surface, int width, int height)
{
    if (m_painter)
        m_painter->paint(surface, 0, 0, width, height);
}
