#pragma once

#include "gfx/Size.h"
#include "toolkit/Geometry.h"
#include "toolkit/ToolkitEvents.h"

#include <memory>
#include <string>

class ComponentObserver;
class Container;
class EventListener;
class Font;
class Peer;
struct PeerArgs;
class Toolkit;
class WindowPosBatch;

enum class FocusDirection : unsigned char { Forward, Backward };
enum class FontOwnership : unsigned char { Caller, Component };

// The program-side object of every window and control: bounds, visibility, enabled state,
// parent, font, id, listener and the peer that owns its native window. Built with its peer
// (through the toolkit's peer factory) but without a window; the window appears when the
// component is shown (top-level kinds) or added under a parent that has one.
//
// Components may be built and changed from any thread; the peer runs every window command on
// the user-interface thread. Listeners are called on the user-interface thread.
class Component
{
public:
    Component(Toolkit&, PeerKind);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // EventKind::Peer passes (this, code, param1, param2) to the listener and answers true
    // (the listener's own answer is ignored); other kinds answer false.
    virtual bool handleEvent(EventKind, int code, long param1, long param2);
    // Deletes an owned font and tells the script object that the control is gone. Safe to
    // call more than once.
    virtual void dispose();

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    Rect bounds() const { return m_bounds; }
    // The size the component needs for the width hint, raised to the minimum size. Cached
    // per width: a non-zero hint at least as wide as the cached one answers the cache.
    virtual Size preferredSize(int widthHint);
    bool isVisible() const { return m_visible; }
    bool isDisabled() const { return m_disabled; }
    // Focusable when not disabled; labels, separators, panels and frames answer false.
    virtual bool canTakeFocus() const;
    // The peer's native window, 0 when there is none.
    uint64_t nativeHandle() const;
    // A copy of the component's text; empty for kinds without one.
    virtual std::string text() const;

    // Moves and sizes through the peer (or into the batch); the bounds then become what the
    // peer reports.
    virtual void setBounds(WindowPosBatch*, const Rect&);
    void setMinimumSize(Size size) { m_minimumSize = size; }
    Size minimumSize() const { return m_minimumSize; }
    virtual void setVisible(bool);
    virtual void setDisabled(bool);
    virtual void setParent(Container*);
    Container* parent() const { return m_parent; }
    // Gives this component the keyboard focus, or passes on (see Container); stops when the
    // traversal comes back to the origin.
    virtual void takeFocus(FocusDirection, Component* origin);
    // Moves the focus to the next focusable component after this one, wrapping at the window.
    virtual void focusNext(FocusDirection, Component* origin);
    // Asks for the focus from any thread: direct on the user-interface thread, else posted.
    void requestFocus(FocusDirection, Component* origin);
    // None selects the toolkit's default font.
    virtual void setFont(Font*, FontOwnership = FontOwnership::Caller);
    Font* font() const { return m_font; }
    void setListener(EventListener* listener) { m_listener = listener; }
    EventListener* listener() const { return m_listener; }
    // The area to repaint (empty: all of it).
    virtual void repaint(const Rect& area = {}, bool erase = false);
    // Repaints the area before answering where the window can (on the user-interface thread,
    // outside a paint), rather than when the loop next turns: an animation step that repaints
    // many windows then paints each straight away instead of queueing a request per window.
    void repaintNow(const Rect& area);

    // Sends a dialog key (Enter or Escape) to the topmost ancestor's handleEvent.
    bool sendDialogKey(DialogKey);
    // The outermost container (the window), or this component when it has no parent.
    Component& topmostAncestor();

    void setScriptObject(ComponentObserver* observer) { m_scriptObject = observer; }
    ComponentObserver* scriptObject() const { return m_scriptObject; }

    Peer* peer() const { return m_peer.get(); }
    Toolkit& toolkit() const { return m_toolkit; }
    // Records the size and position the window reports (a move by the window manager).
    void setBoundsFromWindow(const Rect& bounds) { m_bounds = bounds; }
    void setVisibleFromWindow(bool visible) { m_visible = visible; }
    // Drops the cached preferred size.
    void invalidateSizeCache() { m_sizeCached = false; }

protected:
    // Runs a command on the peer; true when there is none (nothing to do).
    bool command(PeerCommand, const PeerArgs&);
    bool command(PeerCommand);
    // Deletes the peer (and with it the native window) before the component's own data.
    void releasePeer();
    // Work posted to the user-interface thread checks this first: it expires with the component.
    std::weak_ptr<Component*> lifetime() const { return m_lifetime; }

    Toolkit& m_toolkit;

private:
    void notifyScriptObject();

    Rect m_bounds;
    bool m_visible { false };
    Container* m_parent { nullptr };
    bool m_disabled { false };
    std::unique_ptr<Peer> m_peer;
    Font* m_font { nullptr };
    bool m_fontOwned { false };
    EventListener* m_listener { nullptr };
    ComponentObserver* m_scriptObject { nullptr };
    Size m_preferredSize;
    Size m_minimumSize;
    int m_cachedWidth { 0 };
    bool m_sizeCached { false };
    int m_id { 0 };
    std::shared_ptr<Component*> m_lifetime { std::make_shared<Component*>(this) };
};
