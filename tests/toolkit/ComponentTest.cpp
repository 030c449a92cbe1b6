/*
 * Tests Component through FakeToolkit: the preferred-size cache, event delivery to a listener,
 * dialog keys going up to the topmost ancestor, the single notice to the script object on
 * disposal, peer commands that follow property changes, and a component whose toolkit gives it no
 * peer. RecordingListener, CountingObserver and KeyRecordingPanel record what Component hands
 * them, so each test can compare that with what it sent.
 */
#include "toolkit/Component.h"

#include "toolkit/ComponentObserver.h"
#include "toolkit/Container.h"
#include "toolkit/EventListener.h"

#include <gtest/gtest.h>

#include "FakeToolkit.h"

namespace {

struct RecordingListener final : EventListener
{
    struct Event
    {
        Component* component;
        EventCode code;
        long param1, param2;
    };
    // Records every call and returns answer, which stays false unless a test sets it.
    bool onEvent(Component& component, EventCode code, long param1, long param2) override
    {
        events.push_back({ &component, code, param1, param2 });
        return answer;
    }
    std::vector<Event> events;
    bool answer { false };
};

struct CountingObserver final : ComponentObserver
{
    // Counts notices and keeps the last component, so a test can check both that the notice came
    // once and for which component.
    void componentGone(Component& component) override
    {
        ++calls;
        last = &component;
    }
    int calls { 0 };
    Component* last { nullptr };
};

// A container whose dialog keys are recorded, as a frame window would answer them.
class KeyRecordingPanel final : public Container
{
public:
    // Built as a FrameWindow, so it can stand at the top of the tree in the dialog-key test.
    explicit KeyRecordingPanel(Toolkit& toolkit)
        : Container(toolkit, PeerKind::FrameWindow)
    { }
    // Dialog keys are recorded and claimed with true; every other kind goes on to Container's own
    // handling.
    bool handleEvent(EventKind kind, int code, long param1, long param2) override
    {
        if (kind == EventKind::DialogKey) {
            keys.push_back(static_cast<DialogKey>(code));
            return true;
        }
        return Container::handleEvent(kind, code, param1, param2);
    }
    std::vector<DialogKey> keys;
};

}

TEST(ComponentPreferredSize, AsksThePeerOnlyWhenTheCacheCannotAnswer)
{
    // Each step: the width hint asked for, and whether the peer is asked again.
    struct Step
    {
        int widthHint;
        bool measures;
    };
    const Step steps[] = {
        { 100, true }, // nothing cached yet
        { 100, false }, // the same width
        { 150, false }, // wider than the cached width
        { 80, true }, // narrower: measured again, now cached at 80
        { 90, false }, { 0, true }, // no hint never answers from the cache
        { 0, true }, { 50, false }, // measured without a hint: that size serves every wider request
    };
    FakeToolkit toolkit;
    Component component(toolkit, PeerKind::Label);
    FakePeer& peer = fakePeer(component);
    // A fixed measured size lets the count of PreferredSize commands show whether the cache
    // answered or the peer was asked.
    peer.measured = { 40, 12 };
    // expected adds one for each step that measures, so after the first four steps (100, 100, 150,
    // 80) it is 2.
    int expected = 0;
    for (const Step& step : steps) {
        expected += step.measures;
        component.preferredSize(step.widthHint);
        EXPECT_EQ(peer.count(PeerCommand::PreferredSize), expected) << "hint " << step.widthHint;
    }
}

TEST(ComponentPreferredSize, IsRaisedToTheMinimumSize)
{
    FakeToolkit toolkit;
    Component component(toolkit, PeerKind::Label);
    fakePeer(component).measured = { 40, 12 };
    // The minimum raises each dimension on its own: width 40 becomes 73, while height 12 already
    // exceeds 10 and stays.
    component.setMinimumSize({ 73, 10 });
    EXPECT_EQ(component.preferredSize(0), (Size { 73, 12 }));
    component.setFont(nullptr); // a new font drops the cache
    // The new measurement of 90x30 already exceeds the 73x10 minimum, and the hint of 200 does not
    // narrow it.
    fakePeer(component).measured = { 90, 30 };
    EXPECT_EQ(component.preferredSize(200), (Size { 90, 30 }));
}

TEST(ComponentEvents, PeerEventsReachTheListenerAndOtherKindsDoNot)
{
    FakeToolkit toolkit;
    Component component(toolkit, PeerKind::PushButton);
    RecordingListener listener;
    component.setListener(&listener);

    // Only EventKind::Peer events reach the listener, with the code and both parameters passed
    // through; a DialogKey event returns false and records nothing.
    EXPECT_TRUE(component.handleEvent(EventKind::Peer, static_cast<int>(EventCode::Click), 7, 9));
    EXPECT_FALSE(component.handleEvent(EventKind::DialogKey, 1, 0, 0));
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].component, &component);
    EXPECT_EQ(listener.events[0].code, EventCode::Click);
    EXPECT_EQ(listener.events[0].param1, 7);
    EXPECT_EQ(listener.events[0].param2, 9);
}

TEST(ComponentEvents, DialogKeysGoToTheTopmostAncestor)
{
    FakeToolkit toolkit;
    KeyRecordingPanel frame(toolkit);
    auto panel = std::make_unique<Container>(toolkit, PeerKind::ScrollPane);
    auto field = std::make_unique<Component>(toolkit, PeerKind::TextField);
    Component& inner = *field;
    panel->add(std::move(field));
    frame.add(std::move(panel));

    // topmostAncestor passes over the ScrollPane panel and stops at the frame, which has no
    // parent.
    EXPECT_EQ(&inner.topmostAncestor(), &frame);
    // sendDialogKey returns the frame's true, and the keys arrive in the order they were sent.
    EXPECT_TRUE(inner.sendDialogKey(DialogKey::Enter));
    EXPECT_TRUE(inner.sendDialogKey(DialogKey::Escape));
    EXPECT_EQ(frame.keys, (std::vector<DialogKey> { DialogKey::Enter, DialogKey::Escape }));
}

TEST(ComponentDisposal, TellsTheScriptObjectOnceWhetherDisposedOrDestroyed)
{
    FakeToolkit toolkit;
    CountingObserver disposedFirst;
    {
        Component component(toolkit, PeerKind::CheckBox);
        // dispose notifies the observer with the component, and the destruction at the end of the
        // block does not notify again.
        component.setScriptObject(&disposedFirst);
        component.dispose();
        EXPECT_EQ(disposedFirst.calls, 1);
        EXPECT_EQ(disposedFirst.last, &component);
    }
    EXPECT_EQ(disposedFirst.calls, 1);

    CountingObserver child;
    {
        // A child owned by a container is destroyed with it and notifies its observer then,
        // without any call to dispose.
        Container container(toolkit, PeerKind::FrameWindow);
        auto control = std::make_unique<Component>(toolkit, PeerKind::CheckBox);
        control->setScriptObject(&child);
        container.add(std::move(control));
    }
    EXPECT_EQ(child.calls, 1);
}

TEST(ComponentPeer, CommandsFollowTheComponentsChanges)
{
    FakeToolkit toolkit;
    Component component(toolkit, PeerKind::PushButton);
    FakePeer& peer = fakePeer(component);
    EXPECT_EQ(peer.component(), &component); // attached by the constructor

    component.setBounds(nullptr, { 1, 2, 30, 40 });
    component.setVisible(true);
    component.setDisabled(true);
    EXPECT_EQ(component.bounds(), (Rect { 1, 2, 30, 40 }));
    EXPECT_TRUE(component.isVisible());
    // A disabled component reports that it cannot take focus, even while it is visible.
    EXPECT_FALSE(component.canTakeFocus());
    // Index 0 holds what the constructor sent, so the three changes appear from index 1 in call
    // order.
    ASSERT_GE(peer.calls.size(), 4u);
    EXPECT_EQ(peer.calls[1].command, PeerCommand::SetBounds);
    EXPECT_EQ(peer.calls[1].args.rect, (Rect { 1, 2, 30, 40 }));
    EXPECT_EQ(peer.calls[2].command, PeerCommand::Show);
    EXPECT_TRUE(peer.calls[2].args.flag);
    EXPECT_EQ(peer.calls[3].command, PeerCommand::SetEnabled);
}

TEST(ComponentPeer, AKindWithoutAPeerStillWorksAsAComponent)
{
    // A toolkit whose factory has nothing for a kind: the operations that need a peer do nothing.
    class NoPeers final : public Toolkit
    {
    public:
        bool isUserInterfaceThread() const override { return true; }
        void post(std::function<void()> work) override { work(); }
        bool send(std::function<void()> work) override
        {
            work();
            return true;
        }
        std::unique_ptr<Peer> createPeer(PeerKind, Component&) override { return nullptr; }
        MonitorSource& monitorSource() override { return monitors; }
        int trackPopupMenu(const PopupMenu&, Point, Component*) override { return 0; }
        void messageBox(std::string_view, std::string_view, MessageBoxIcon) override { }
        bool askYesNo(std::string_view, std::string_view) override { return false; }
        Point cursorPosition() override { return {}; }
        void beep() override { }
        FakeMonitorSource monitors;
    } toolkit;
    Container frame(toolkit, PeerKind::FrameWindow);
    auto child = std::make_unique<Component>(toolkit, PeerKind::Slider);
    Component& slider = *child;
    frame.add(std::move(child));
    slider.setBounds(nullptr, { 0, 0, 10, 10 });
    slider.setMinimumSize({ 5, 6 });
    // Without a peer, nativeHandle is 0 and preferredSize falls back to the minimum size, yet add
    // still sets the parent link.
    EXPECT_EQ(slider.peer(), nullptr);
    EXPECT_EQ(slider.nativeHandle(), 0u);
    EXPECT_EQ(slider.preferredSize(0), (Size { 5, 6 }));
    EXPECT_EQ(slider.parent(), &frame);
}
