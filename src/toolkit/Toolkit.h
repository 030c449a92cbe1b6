#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/ToolkitEvents.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class Component;
class MonitorSource;
class Peer;
class PopupMenu;
class WheelRouter;

enum class MessageBoxIcon : unsigned char { None, Information, Warning, Error, Question };
enum class MessageBoxAnswer : unsigned char { Ok, Yes, No, Cancel };

// The window system as the component layer sees it. One toolkit serves the process; it is
// built in the application's wiring (QtToolkit over the dispatcher) and handed to components
// through their constructors. Tests give a fake.
class Toolkit
{
public:
    virtual ~Toolkit() = default;

    virtual bool isUserInterfaceThread() const = 0;
    // Runs the work on the user-interface thread later, in posting order.
    virtual void post(std::function<void()>) = 0;
    // Runs the work on the user-interface thread and waits; directly when already there.
    // False when it could not run (the loop has ended).
    virtual bool send(std::function<void()>) = 0;

    // The peer factory: a new peer of the kind for the component, none for kinds without a
    // native peer. The component attaches it.
    virtual std::unique_ptr<Peer> createPeer(PeerKind, Component&) = 0;
    virtual MonitorSource& monitorSource() = 0;

    // Shows the menu modally at the screen point; the chosen id or 0. User-interface thread.
    virtual int trackPopupMenu(const PopupMenu&, Point, Component* owner) = 0;
    // A modal message box with an OK button, from any thread (a worker waits for the answer).
    virtual void messageBox(std::string_view text, std::string_view title, MessageBoxIcon) = 0;
    // A modal Yes/No question from any thread: true for Yes.
    virtual bool askYesNo(std::string_view text, std::string_view title) = 0;
    virtual Point cursorPosition() = 0;
    virtual void beep() = 0;

    // Where wheel input of every window goes; none drops it. Set by the application.
    void setWheelRouter(WheelRouter* router) { m_wheelRouter = router; }
    WheelRouter* wheelRouter() const { return m_wheelRouter; }

    // Beeps for a window placement the window system refused, at most once a minute
    // (a placement is retried; a beep per retry would be a tone in a loop).
    void warnPlacementFailure(int64_t nowMs);

private:
    std::atomic<int64_t> m_lastWarning { -1 };
    std::atomic<WheelRouter*> m_wheelRouter { nullptr };
};
