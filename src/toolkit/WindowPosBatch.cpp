/*
 * Updates each component's bounds as soon as its move is deferred, and queues the move for the
 * component's window. All queued moves are then sent to the windows in one toolkit send call. The
 * queue is swapped out before that call, so it is empty again when apply returns, and the
 * destructor sends anything still pending.
 */
#include "toolkit/WindowPosBatch.h"

#include "toolkit/Component.h"
#include "toolkit/Peer.h"
#include "toolkit/Toolkit.h"

WindowPosBatch::WindowPosBatch(Toolkit& toolkit, int capacity)
    : m_toolkit(toolkit)
    , m_capacity(capacity < 1 ? 1 : capacity)
{
    m_moves.reserve(m_capacity);
}

WindowPosBatch::~WindowPosBatch()
{
    end();
}

void WindowPosBatch::deferMove(Component& component, int x, int y, int width, int height)
{
    Rect old = component.bounds();
    // A width or height of 0 or less keeps the current side: with bounds 100 by 50, deferMove(c,
    // 10, 20, 0, 80) queues a 100 by 80 rectangle at 10,20.
    Rect rect = Rect::fromSize(x, y, width > 0 ? width : old.width(), height > 0 ? height : old.height());
    component.setBoundsFromWindow(rect);
    m_moves.push_back({ &component, rect });
    if (static_cast<int>(m_moves.size()) >= m_capacity)
        apply();
}

void WindowPosBatch::end()
{
    if (!m_moves.empty())
        apply();
}

void WindowPosBatch::apply()
{
    std::vector<Move> moves;
    moves.swap(m_moves);
    m_moves.reserve(m_capacity);
    ++m_applyCount;
    // One call on the user-interface thread moves every window back to back.
    m_toolkit.send([&moves] {
        for (const Move& move : moves) {
            // A component without a peer keeps its new bounds but has no window to move.
            if (Peer* peer = move.component->peer()) {
                PeerArgs args;
                args.rect = move.rect;
                peer->handle(PeerCommand::SetBounds, args);
            }
        }
    });
}
