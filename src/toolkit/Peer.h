#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/ToolkitEvents.h"

#include <cstdint>
#include <string_view>

class Component;
struct Size;
class WindowPosBatch;

// The parameters of one peer command; each command reads the fields its comment names.
struct PeerArgs
{
    bool flag { false };
    int value { 0 };
    Rect rect;
    WindowPosBatch* batch { nullptr };
    Component* component { nullptr };
    Component* other { nullptr };
    Size* size { nullptr };
    Rect* rectOut { nullptr };
    std::string_view text;
};

// The native side of one component: the only place that talks to the windowing system.
// A peer knows its component directly and forgets it before its window is deleted. Commands
// that touch a window run on the user-interface thread, whichever thread gives them.
class Peer
{
public:
    explicit Peer(PeerKind kind)
        : m_kind(kind)
    { }
    virtual ~Peer() = default;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    PeerKind kind() const { return m_kind; }
    Component* component() const { return m_component; }

    // Carries out one command; whether it acted. A peer without a window does nothing and
    // answers true for the common commands.
    virtual bool handle(PeerCommand, const PeerArgs&) = 0;
    // The native window id (an X window), 0 while there is none.
    virtual uint64_t nativeWindow() const = 0;
    // Whether a native window exists now.
    virtual bool hasWindow() const = 0;

protected:
    // Set by Attach; cleared before the window goes so that late events find no component.
    Component* m_component { nullptr };

private:
    PeerKind m_kind;
};
