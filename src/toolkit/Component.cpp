/*
 * Implements the shared component behaviour. Each setter records its state locally and then
 * forwards a command to the peer; command answers true when there is no peer. On destruction the
 * lifetime handle expires first, then the peer is released, then the owned font and the script
 * observer are dealt with. Focus traversal walks siblings through the parent's neighbour and
 * climbs a level when one runs out, carrying the origin so that a full circle stops. Preferred
 * sizes are cached per width hint and raised to the minimum size.
 */
#include "toolkit/Component.h"

#include "gfx/Font.h"
#include "toolkit/ComponentObserver.h"
#include "toolkit/Container.h"
#include "toolkit/EventListener.h"
#include "toolkit/Peer.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowPosBatch.h"

#include <algorithm>
#include <utility>

Component::Component(Toolkit& toolkit, PeerKind kind)
    : m_toolkit(toolkit)
    , m_peer(toolkit.createPeer(kind, *this))
{
    PeerArgs args;
    args.component = this;
    command(PeerCommand::Attach, args);
}

Component::~Component()
{
    // Expiring the handle first makes tasks already posted by requestFocus or by a canvas skip
    // this object.
    m_lifetime.reset();
    releasePeer();
    // Inside the destructor this resolves to Component::dispose, because the derived parts are
    // already destroyed.
    dispose();
}

void Component::releasePeer()
{
    // The peer goes first: its window must not report to a half-destroyed component.
    m_peer.reset();
}

bool Component::handleEvent(EventKind kind, int code, long param1, long param2)
{
    if (kind != EventKind::Peer)
        return false;
    if (m_listener)
        m_listener->onEvent(*this, static_cast<EventCode>(code), param1, param2);
    return true;
}

void Component::dispose()
{
    if (m_fontOwned) {
        delete m_font;
        m_font = nullptr;
        // Clearing both the pointer and the flag makes a second dispose leave the font alone.
        m_fontOwned = false;
    }
    notifyScriptObject();
}

void Component::notifyScriptObject()
{
    // exchange clears the observer before calling it, so it is told at most once even when dispose
    // runs again.
    if (ComponentObserver* observer = std::exchange(m_scriptObject, nullptr))
        observer->componentGone(*this);
}

Size Component::preferredSize(int widthHint)
{
    // Measures again when nothing is cached, when the hint is 0, or when the hint is narrower than
    // the cached one. With a cache at 200, a hint of 300 reuses the cache, while 150 or 0 measures
    // again.
    if (!(m_sizeCached && widthHint != 0 && widthHint >= m_cachedWidth)) {
        Size measured;
        PeerArgs args;
        args.size = &measured;
        args.value = widthHint;
        command(PeerCommand::PreferredSize, args);
        m_preferredSize = measured;
        m_cachedWidth = widthHint;
        m_sizeCached = true;
    }
    // A measured size of 80x20 with a minimum of 100x0 gives 100x20.
    return { std::max(m_preferredSize.width, m_minimumSize.width),
        std::max(m_preferredSize.height, m_minimumSize.height) };
}

bool Component::canTakeFocus() const
{
    return !m_disabled;
}

uint64_t Component::nativeHandle() const
{
    return m_peer ? m_peer->nativeWindow() : 0;
}

std::string Component::text() const
{
    return {};
}

void Component::setBounds(WindowPosBatch* batch, const Rect& bounds)
{
    // With a batch the move is deferred, and m_bounds is not updated here.
    if (batch) {
        batch->deferMove(*this, bounds.left, bounds.top, bounds.width(), bounds.height());
        return;
    }
    m_bounds = bounds;
    PeerArgs args;
    args.rect = bounds;
    command(PeerCommand::SetBounds, args);
}

void Component::setVisible(bool visible)
{
    m_visible = visible;
    PeerArgs args;
    args.flag = visible;
    command(PeerCommand::Show, args);
}

void Component::setDisabled(bool disabled)
{
    m_disabled = disabled;
    command(PeerCommand::SetEnabled);
}

void Component::setParent(Container* parent)
{
    m_parent = parent;
    command(PeerCommand::ParentChanged);
}

void Component::takeFocus(FocusDirection direction, Component* origin)
{
    // canTakeFocus already checks the disabled state in the base class; the visibility check keeps
    // hidden components out of traversal.
    if (canTakeFocus() && m_visible && !m_disabled) {
        command(PeerCommand::Focus);
        return;
    }
    if (this == origin)
        return; // came back round: nothing in the window takes the focus
    // The first component that refuses the focus becomes the origin, so the traversal stops if it
    // comes back to that component.
    focusNext(direction, origin ? origin : this);
}

void Component::focusNext(FocusDirection direction, Component* origin)
{
    if (!origin)
        origin = this;
    if (!m_parent)
        return;
    // Without a next sibling the parent continues; a Container with no parent wraps round to its
    // first or last child.
    if (Component* next = m_parent->neighbour(*this, direction))
        next->takeFocus(direction, origin);
    else
        m_parent->focusNext(direction, origin);
}

void Component::requestFocus(FocusDirection direction, Component* origin)
{
    if (m_toolkit.isUserInterfaceThread()) {
        takeFocus(direction, origin);
        return;
    }
    // The posted task checks the lifetime handle, so it is skipped if this component is destroyed
    // before the task runs.
    m_toolkit.post([this, alive = lifetime(), direction, origin] {
        if (!alive.expired())
            takeFocus(direction, origin);
    });
}

void Component::setFont(Font* font, FontOwnership ownership)
{
    // Setting the owned font again keeps it; any other font replaces the owned one and deletes it.
    if (m_fontOwned && m_font != font)
        delete m_font;
    m_font = font;
    // A null font is never marked as owned.
    m_fontOwned = font && ownership == FontOwnership::Component;
    // A new font changes the measured size, so the cached preferred size is dropped.
    invalidateSizeCache();
    command(PeerCommand::SetFont);
}

void Component::repaint(const Rect& area, bool erase)
{
    PeerArgs args;
    args.rect = area;
    args.flag = erase;
    command(PeerCommand::Invalidate, args);
}

void Component::repaintNow(const Rect& area)
{
    PeerArgs args;
    args.rect = area;
    // value 1 asks the peer to paint now; repaint sends the same command without setting it.
    args.value = 1;
    command(PeerCommand::Invalidate, args);
}

bool Component::sendDialogKey(DialogKey key)
{
    return topmostAncestor().handleEvent(EventKind::DialogKey, static_cast<int>(key), 0, 0);
}

Component& Component::topmostAncestor()
{
    Component* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return *top;
}

bool Component::command(PeerCommand command, const PeerArgs& args)
{
    // With no peer every command answers true, so callers such as placeZOrder treat the command as
    // done.
    return m_peer ? m_peer->handle(command, args) : true;
}

bool Component::command(PeerCommand command)
{
    return this->command(command, PeerArgs {});
}
