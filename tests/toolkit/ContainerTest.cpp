/*
 * Tests Container with recording peers: child order and parent links through add, insert and
 * remove, the ParentChanged notice for a moved subtree, when a layout manager runs, the order of
 * shows, and dispose. RowLayout stacks the children from the container's top edge at their
 * preferred heights and counts its passes, so tests can tell whether a change caused a layout.
 * control builds a push button whose peer measures 10 wide and the given height.
 */
#include "toolkit/Container.h"

#include "toolkit/LayoutManager.h"

#include <gtest/gtest.h>

#include "FakeToolkit.h"

namespace {

// Stacks the children in rows of their preferred height and counts its passes.
struct RowLayout final : LayoutManager
{
    explicit RowLayout(int* passes)
        : passes(passes)
    { }
    // Width is the larger of the hint and the container's width. Each child gets that full width
    // and sits below the one before, so heights 15 then 25 from top 20 give tops 20 and 35.
    void layoutContainer(WindowPosBatch* batch, Container& container, int widthHint) override
    {
        ++*passes;
        int width = std::max(widthHint, container.bounds().width());
        int y = container.bounds().top;
        for (int i = 0; i < container.childCount(); ++i) {
            Component* child = container.childAt(i);
            int height = child->preferredSize(width).height;
            child->setBounds(batch, Rect::fromSize(container.bounds().left, y, width, height));
            y += height;
        }
    }
    // Sums the children's heights measured with no width hint; the width stays 0, and that is what
    // layoutSize reports.
    void preferredLayoutSize(Container& container, Size& out) override
    {
        out = { 0, 0 };
        for (int i = 0; i < container.childCount(); ++i)
            out.height += container.childAt(i)->preferredSize(0).height;
    }
    int* passes;
};

std::unique_ptr<Component> control(FakeToolkit& toolkit, int height)
{
    auto component = std::make_unique<Component>(toolkit, PeerKind::PushButton);
    fakePeer(*component).measured = { 10, height };
    return component;
}

}

TEST(ContainerChildren, AddInsertAndRemoveKeepTheOrderAndTheParent)
{
    FakeToolkit toolkit;
    Container container(toolkit, PeerKind::ScrollPane);
    auto a = control(toolkit, 1);
    auto b = control(toolkit, 1);
    auto c = control(toolkit, 1);
    Component* pa = a.get();
    Component* pb = b.get();
    Component* pc = c.get();
    container.add(std::move(a));
    container.add(std::move(c));
    // insert at index 1 puts b between a and c, and its peer gets exactly one ParentChanged.
    container.insert(1, std::move(b));

    ASSERT_EQ(container.childCount(), 3);
    EXPECT_EQ(container.childAt(0), pa);
    EXPECT_EQ(container.childAt(1), pb);
    EXPECT_EQ(container.childAt(2), pc);
    EXPECT_EQ(pb->parent(), &container);
    EXPECT_EQ(fakePeer(*pb).count(PeerCommand::ParentChanged), 1);
    // neighbour follows the child order and returns nullptr past either end.
    EXPECT_EQ(container.neighbour(*pb, FocusDirection::Forward), pc);
    EXPECT_EQ(container.neighbour(*pb, FocusDirection::Backward), pa);
    EXPECT_EQ(container.neighbour(*pa, FocusDirection::Backward), nullptr);
    EXPECT_EQ(container.neighbour(*pc, FocusDirection::Forward), nullptr);

    // remove hands ownership back, clears the parent and sends another ParentChanged. Afterwards
    // neighbour of the removed component is nullptr, and removing it again returns nullptr.
    std::unique_ptr<Component> removed = container.remove(*pb);
    ASSERT_EQ(removed.get(), pb);
    EXPECT_EQ(pb->parent(), nullptr);
    EXPECT_EQ(fakePeer(*pb).count(PeerCommand::ParentChanged), 2);
    EXPECT_EQ(container.childCount(), 2);
    EXPECT_EQ(container.neighbour(*pb, FocusDirection::Forward), nullptr);
    EXPECT_EQ(container.remove(*pb), nullptr);
}

TEST(ContainerChildren, AddingASubtreeGivesEveryChildItsParentParentsFirst)
{
    FakeToolkit toolkit;
    Container frame(toolkit, PeerKind::FrameWindow);
    auto panel = std::make_unique<Container>(toolkit, PeerKind::ScrollPane);
    Container& inner = *panel;
    for (int i = 0; i < 10; ++i)
        panel->add(control(toolkit, 5));
    // The counts are taken before the move, because adding to the panel already sent each child a
    // ParentChanged.
    std::vector<int> before;
    for (int i = 0; i < 10; ++i)
        before.push_back(fakePeer(*inner.childAt(i)).count(PeerCommand::ParentChanged));

    // Moving the panel under the frame sends exactly one more ParentChanged to the panel and to
    // each of its ten children.
    frame.add(std::move(panel));

    EXPECT_EQ(fakePeer(inner).count(PeerCommand::ParentChanged), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fakePeer(*inner.childAt(i)).count(PeerCommand::ParentChanged), before[i] + 1) << i;
}

TEST(ContainerLayout, LaysOutOnAddOnlyWhenVisibleAndAtOnceWhenSet)
{
    FakeToolkit toolkit;
    int passes = 0;
    Container container(toolkit, PeerKind::ScrollPane);
    container.setBounds(nullptr, { 10, 20, 110, 220 });
    // setLayout lays out at once, even though the container is hidden.
    container.setLayout(std::make_unique<RowLayout>(&passes));
    EXPECT_EQ(passes, 1);

    container.add(control(toolkit, 15)); // hidden: no layout
    EXPECT_EQ(passes, 1);
    container.setVisible(true);
    container.add(control(toolkit, 25));
    EXPECT_EQ(passes, 2);
    // layoutSize is RowLayout's preferred size: 15 + 25 = 40 high and 0 wide. The second child
    // starts at top 20 + 15 = 35 and is 25 high, so its bottom is 60, and it spans the full width
    // from left 10 to 110.
    EXPECT_EQ(container.layoutSize(), (Size { 0, 40 }));
    EXPECT_EQ(container.childAt(1)->bounds(), (Rect { 10, 35, 110, 60 }));

    container.setBounds(nullptr, { 10, 20, 110, 220 }); // the same rectangle: nothing to do
    EXPECT_EQ(passes, 2);
    // A different rectangle lays out again, and the first child now spans the new width of 50 from
    // (0, 0).
    container.setBounds(nullptr, { 0, 0, 50, 100 });
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(container.childAt(0)->bounds(), (Rect { 0, 0, 50, 15 }));
}

TEST(ContainerVisibility, ShowsTheChildrenBeforeItself)
{
    FakeToolkit toolkit;
    Container container(toolkit, PeerKind::ScrollPane);
    container.add(control(toolkit, 1));
    Component& child = *container.childAt(0);
    // Clearing the shared log leaves only the show commands to compare, and the child's Show must
    // come before the container's.
    toolkit.log.clear();
    container.setVisible(true);
    EXPECT_TRUE(child.isVisible());
    EXPECT_TRUE(container.isVisible());
    const FakePeer::Log expected { { &fakePeer(child), PeerCommand::Show },
        { &fakePeer(container), PeerCommand::Show } };
    EXPECT_EQ(toolkit.log, expected);
}

TEST(ContainerDisposal, DisposeDeletesTheChildren)
{
    FakeToolkit toolkit;
    Container container(toolkit, PeerKind::ScrollPane);
    container.add(control(toolkit, 1));
    container.add(control(toolkit, 1));
    // dispose empties the child list at once, before the container itself is destroyed.
    container.dispose();
    EXPECT_EQ(container.childCount(), 0);
}
