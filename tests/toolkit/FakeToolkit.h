/*
 * Test doubles for the toolkit layer. FakeToolkit gives every component a FakePeer, which writes
 * each command both to its own calls list and to the toolkit's shared log, so tests can check
 * counts per peer and the order across peers. Posted work waits in a queue until runPosted, while
 * send runs work at once. The thread that built the toolkit counts as the user-interface thread.
 * FakeMonitorSource returns whatever work areas, cursor and generation a test stores in it.
 */
#pragma once

#include "gfx/Size.h"
#include "toolkit/Component.h"
#include "toolkit/MonitorSource.h"
#include "toolkit/Peer.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Toolkit.h"

#include <deque>
#include <map>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

// A peer that records every command it gets and answers what the test sets.
class FakePeer final : public Peer
{
public:
    struct Call
    {
        PeerCommand command;
        PeerArgs args;
    };

    using Log = std::vector<std::pair<const FakePeer*, PeerCommand>>;

    FakePeer(PeerKind kind, Log& log)
        : Peer(kind)
        , m_log(log)
    { }

    // Attach records the component, CreateWindow makes a window handle, and PreferredSize writes
    // measured through the size pointer when one is given. Every command is then logged, and the
    // answer is the test's entry in answers, or true when there is none.
    bool handle(PeerCommand command, const PeerArgs& args) override
    {
        if (command == PeerCommand::Attach)
            m_component = args.component;
        if (command == PeerCommand::CreateWindow)
            window = 0x400000 + static_cast<uint64_t>(calls.size());
        if (command == PeerCommand::PreferredSize && args.size)
            *args.size = measured;
        calls.push_back({ command, args });
        m_log.push_back({ this, command });
        auto answer = answers.find(command);
        return answer == answers.end() ? true : answer->second;
    }
    uint64_t nativeWindow() const override { return window; }
    bool hasWindow() const override { return window != 0; }

    int count(PeerCommand command) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.command == command;
        return n;
    }

    std::vector<Call> calls;
    std::map<PeerCommand, bool> answers;
    Size measured;
    uint64_t window { 0 };

private:
    Log& m_log;
};

class FakeMonitorSource final : public MonitorSource
{
public:
    // Each read is counted, so tests can see how often the work areas were fetched.
    std::vector<Rect> workAreas() override
    {
        ++reads;
        return areas;
    }
    Point cursorPosition() override { return cursor; }
    // Reports screenChanges exactly as the test has set it.
    uint64_t generation() override { return screenChanges; }

    std::vector<Rect> areas;
    Point cursor;
    uint64_t screenChanges { 0 };
    int reads { 0 };
};

// The toolkit without windows: the test's thread is the user-interface thread, posted work waits
// in a queue until the test runs it, and every component gets a recording peer.
class FakeToolkit final : public Toolkit
{
public:
    bool isUserInterfaceThread() const override { return std::this_thread::get_id() == m_thread; }
    void post(std::function<void()> work) override { queue.push_back(std::move(work)); }
    // Counts the call and runs work at once on whatever thread called, then reports success.
    bool send(std::function<void()> work) override
    {
        ++sends;
        work();
        return true;
    }
    std::unique_ptr<Peer> createPeer(PeerKind kind, Component&) override
    {
        auto peer = std::make_unique<FakePeer>(kind, log);
        // lastPeer is a raw pointer to the newest peer; the returned unique_ptr owns that peer.
        lastPeer = peer.get();
        return peer;
    }
    MonitorSource& monitorSource() override { return monitors; }
    int trackPopupMenu(const PopupMenu&, Point, Component*) override { return 0; }
    void messageBox(std::string_view, std::string_view, MessageBoxIcon) override { }
    bool askYesNo(std::string_view, std::string_view) override { return false; }
    Point cursorPosition() override { return monitors.cursor; }
    void beep() override { ++beeps; }

    // Runs the posted work, including what that work posts; how many ran.
    int runPosted()
    {
        int ran = 0;
        // Pops one task at a time until the queue is empty, so work that posts more work is
        // drained in the same call and counted in ran.
        while (!queue.empty()) {
            auto work = std::move(queue.front());
            queue.pop_front();
            work();
            ++ran;
        }
        return ran;
    }

    std::deque<std::function<void()>> queue;
    FakeMonitorSource monitors;
    FakePeer* lastPeer { nullptr };
    // Every command to every peer, in order.
    FakePeer::Log log;
    int beeps { 0 };
    int sends { 0 };

private:
    // Set when the toolkit is constructed, so the constructing thread is the user-interface
    // thread.
    std::thread::id m_thread { std::this_thread::get_id() };
};

inline FakePeer& fakePeer(const Component& component)
{
    // Needs a component whose peer came from FakeToolkit and is not null; the static_cast does not
    // check the type.
    return *static_cast<FakePeer*>(component.peer());
}

// Rectangles and sizes in failure messages.
inline void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
// Prints a Size as width x height, such as 73x12.
inline void PrintTo(const Size& s, std::ostream* out)
{
    *out << s.width << "x" << s.height;
}
