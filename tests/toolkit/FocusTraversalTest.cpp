#include "toolkit/Container.h"

#include <gtest/gtest.h>

#include <sstream>

#include "FakeToolkit.h"

namespace {

class FakeLabel final : public Component
{
public:
    explicit FakeLabel(Toolkit& toolkit)
        : Component(toolkit, PeerKind::Label)
    { }
    bool canTakeFocus() const override { return false; }
};

// A window described by letters: B a button, L a label, D a disabled button, H a hidden button,
// [ ... ] a panel. Controls are numbered in order of appearance, panels not.
struct Window
{
    explicit Window(FakeToolkit& toolkit, const std::string& layout)
        : frame(toolkit, PeerKind::FrameWindow)
    {
        std::istringstream tokens(layout);
        std::vector<Container*> open { &frame };
        std::string token;
        std::vector<Component*> hidden;
        while (tokens >> token) {
            if (token == "[") {
                auto panel = std::make_unique<Container>(toolkit, PeerKind::ScrollPane);
                Container* p = panel.get();
                open.back()->add(std::move(panel));
                open.push_back(p);
                continue;
            }
            if (token == "]") {
                open.pop_back();
                continue;
            }
            std::unique_ptr<Component> c;
            if (token == "L")
                c = std::make_unique<FakeLabel>(toolkit);
            else
                c = std::make_unique<Component>(toolkit, PeerKind::PushButton);
            if (token == "D")
                c->setDisabled(true);
            if (token == "H")
                hidden.push_back(c.get());
            controls.push_back(c.get());
            open.back()->add(std::move(c));
        }
        frame.setVisible(true);
        for (Component* c : hidden)
            c->setVisible(false);
    }

    // The index of the one control that got the focus, -1 for none, -2 for more than one.
    int focused() const
    {
        int found = -1;
        for (size_t i = 0; i < controls.size(); ++i) {
            if (fakePeer(*controls[i]).count(PeerCommand::Focus) > 0)
                found = found == -1 ? static_cast<int>(i) : -2;
        }
        return found;
    }

    Container frame;
    std::vector<Component*> controls;
};

}

TEST(FocusTraversal, TabAndShiftTabMoveThroughTheFocusOrder)
{
    struct Case
    {
        const char* layout;
        int from; // the control where Tab is pressed; -1: the window itself
        FocusDirection direction;
        int expected; // -1: nothing takes the focus
    };
    constexpr auto Tab = FocusDirection::Forward;
    constexpr auto ShiftTab = FocusDirection::Backward;
    const Case cases[] = {
        { "B B B", 0, Tab, 1 },
        { "B B B", 2, Tab, 0 }, // wraps round to the first
        { "B B B", 0, ShiftTab, 2 }, // and back round to the last
        { "B B B", 2, ShiftTab, 1 },
        { "B D B", 0, Tab, 2 }, // a disabled control is skipped
        { "B H B", 2, ShiftTab, 0 }, // so is a hidden one
        { "B L L", 0, Tab, 0 }, // labels only after it: the focus stays where it is
        { "L L L", 0, Tab, -1 }, // nothing focusable: nothing happens, no endless loop
        { "L L L", -1, ShiftTab, -1 },
        { "L D L", 1, Tab, -1 },
        { "B [ L B ] B", 0, Tab, 2 }, // into a panel
        { "B [ L B ] B", 2, Tab, 3 }, // out of it
        { "B [ L B ] B", 3, ShiftTab, 2 },
        { "B [ L B ] B", 0, ShiftTab, 3 },
        { "B [ ] [ L ] B", 0, Tab, 2 }, // empty panels and panels of labels
        { "L B B", -1, Tab, 1 }, // from the window: its first focusable control
        { "B B L", -1, ShiftTab, 1 },
    };
    for (const Case& c : cases) {
        FakeToolkit toolkit;
        Window window(toolkit, c.layout);
        Component& start = c.from < 0 ? static_cast<Component&>(window.frame) : *window.controls[c.from];
        start.focusNext(c.direction, nullptr);
        EXPECT_EQ(window.focused(), c.expected)
            << c.layout << " from " << c.from << (c.direction == Tab ? " Tab" : " Shift+Tab");
    }
}

TEST(FocusTraversal, ARequestFromAnotherThreadIsPostedToTheUserInterfaceThread)
{
    FakeToolkit toolkit;
    Window window(toolkit, "B B");
    std::thread worker([&] { window.controls[1]->requestFocus(FocusDirection::Forward, nullptr); });
    worker.join();
    EXPECT_EQ(window.focused(), -1); // nothing yet: the request waits in the queue
    EXPECT_EQ(toolkit.runPosted(), 1);
    EXPECT_EQ(window.focused(), 1);
}

TEST(FocusTraversal, APostedRequestForAComponentThatWentDoesNothing)
{
    FakeToolkit toolkit;
    {
        Window window(toolkit, "B");
        std::thread worker([&] { window.controls[0]->requestFocus(FocusDirection::Forward, nullptr); });
        worker.join();
    }
    EXPECT_EQ(toolkit.runPosted(), 1); // runs, finds the component gone, and touches nothing
}
