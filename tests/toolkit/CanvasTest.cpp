/*
 * Tests Canvas against FakeToolkit: z-order requests, retries of refused placements, painter
 * ownership, lazy creation of the native window, repaints on resize and alpha clamping. Deferred
 * requests and requests from another thread go into the fake's queue and reach the peer only when
 * runPosted drains it. Each test therefore checks the peer's command counts both before and after
 * draining. TrackedPainter counts its own destruction through a shared int, so ownership can be
 * checked from outside.
 */
#include "toolkit/Canvas.h"

#include "toolkit/Painter.h"

#include <gtest/gtest.h>

#include "FakeToolkit.h"

namespace {

// A painter that draws nothing and adds one to *deleted when it is destroyed; owned is what it
// answers to ownedByHolder.
struct TrackedPainter final : Painter
{
    TrackedPainter(bool owned, int* deleted)
        : owned(owned)
        , deleted(deleted)
    { }
    ~TrackedPainter() override { ++*deleted; }
    void paint(DrawSurface&, int, int, int, int) override { }
    bool ownedByHolder() const override { return owned; }
    bool owned;
    int* deleted;
};

}

TEST(CanvasZOrder, ADeferredRequestIsPostedOnceUntilItHasRun)
{
    FakeToolkit toolkit;
    Canvas canvas(toolkit);
    Canvas other(toolkit);
    // Three deferred requests before the queue runs leave a single posted task, and the peer sees
    // nothing until runPosted.
    for (int i = 0; i < 3; ++i)
        canvas.setZOrder(&other, ZOrderActivation::Activate, ZOrderRequest::Deferred);
    EXPECT_EQ(toolkit.queue.size(), 1u);
    EXPECT_EQ(fakePeer(canvas).count(PeerCommand::SetZOrder), 0);
    toolkit.runPosted();
    ASSERT_EQ(fakePeer(canvas).count(PeerCommand::SetZOrder), 1);
    const auto& placed = fakePeer(canvas).calls.back().args;
    EXPECT_TRUE(placed.flag); // with activation
    EXPECT_EQ(placed.other, &other);
    canvas.setZOrder(nullptr, ZOrderActivation::Activate, ZOrderRequest::Deferred);
    EXPECT_EQ(toolkit.queue.size(), 1u); // the next request is taken again
}

TEST(CanvasZOrder, DirectPlacementOnTheUserInterfaceThreadRunsAtOnce)
{
    FakeToolkit toolkit;
    Canvas canvas(toolkit);
    canvas.setZOrder(nullptr, ZOrderActivation::Keep, ZOrderRequest::Direct);
    EXPECT_TRUE(toolkit.queue.empty());
    ASSERT_EQ(fakePeer(canvas).count(PeerCommand::SetZOrder), 1);
    EXPECT_FALSE(fakePeer(canvas).calls.back().args.flag);
    // From another thread (the ticker's first zoom step) it goes to the user-interface thread.
    std::thread ticker([&] { canvas.setZOrder(nullptr, ZOrderActivation::Activate, ZOrderRequest::Direct); });
    ticker.join();
    EXPECT_EQ(fakePeer(canvas).count(PeerCommand::SetZOrder), 1);
    // The call from the other thread only posted work, so the peer count stays at 1 until
    // runPosted performs that one placement.
    EXPECT_EQ(toolkit.runPosted(), 1);
    EXPECT_EQ(fakePeer(canvas).count(PeerCommand::SetZOrder), 2);
}

TEST(CanvasZOrder, ARefusedPlacementIsRetriedAFewTimesWithOneBeep)
{
    FakeToolkit toolkit;
    Canvas canvas(toolkit);
    fakePeer(canvas).answers[PeerCommand::SetZOrder] = false;
    // The peer refuses every placement, so the direct call fails and its retries go through the
    // queue. After the drain the peer has been asked 1 + MaximumPlacementRetries times, one beep
    // has warned, and nothing is left queued.
    canvas.setZOrder(nullptr, ZOrderActivation::Keep, ZOrderRequest::Direct);
    toolkit.runPosted();
    EXPECT_EQ(fakePeer(canvas).count(PeerCommand::SetZOrder), 1 + Canvas::MaximumPlacementRetries);
    EXPECT_EQ(toolkit.beeps, 1);
    EXPECT_TRUE(toolkit.queue.empty());

    fakePeer(canvas).answers[PeerCommand::SetZOrder] = true;
    // Once the peer accepts again, one request costs exactly one call, so the earlier failures
    // left no pending retries.
    canvas.setZOrder(nullptr, ZOrderActivation::Keep, ZOrderRequest::Direct);
    toolkit.runPosted();
    EXPECT_EQ(fakePeer(canvas).count(PeerCommand::SetZOrder), 2 + Canvas::MaximumPlacementRetries);
}

TEST(CanvasZOrder, ARetryForACanvasThatWentDoesNothing)
{
    FakeToolkit toolkit;
    {
        Canvas canvas(toolkit);
        fakePeer(canvas).answers[PeerCommand::SetZOrder] = false;
        canvas.setZOrder(nullptr, ZOrderActivation::Keep, ZOrderRequest::Direct);
        // The failed direct placement's retry and the deferred request are both queued when the
        // canvas is destroyed. Running them afterwards must not touch the gone canvas, and
        // runPosted still counts both.
        canvas.setZOrder(nullptr, ZOrderActivation::Activate, ZOrderRequest::Deferred);
        EXPECT_EQ(toolkit.queue.size(), 2u);
    }
    EXPECT_EQ(toolkit.runPosted(), 2);
}

TEST(ToolkitPlacementWarning, BeepsAtMostOnceAMinute)
{
    FakeToolkit toolkit;
    const struct
    {
        int64_t atMs;
        int beeps;
    } steps[] = { { 1'000, 1 }, { 1'001, 1 }, { 60'999, 1 }, { 61'000, 2 }, { 61'500, 2 }, { 200'000, 3 } };
    for (const auto& step : steps) {
        toolkit.warnPlacementFailure(step.atMs);
        EXPECT_EQ(toolkit.beeps, step.beeps) << step.atMs;
    }
}

TEST(CanvasPainter, AnOwnedPainterIsDeletedWhenReplacedOrWithTheCanvas)
{
    FakeToolkit toolkit;
    int ownedDeleted = 0;
    int keptDeleted = 0;
    TrackedPainter kept(false, &keptDeleted);
    {
        Canvas canvas(toolkit);
        // Replacing an owned painter deletes it. kept is not owned, so it survives being replaced
        // and the canvas's destruction, while the second owned painter is deleted with the canvas.
        canvas.setPainter(new TrackedPainter(true, &ownedDeleted));
        canvas.setPainter(&kept);
        EXPECT_EQ(ownedDeleted, 1);
        canvas.setPainter(new TrackedPainter(true, &ownedDeleted));
        EXPECT_EQ(keptDeleted, 0);
    }
    EXPECT_EQ(ownedDeleted, 2);
    EXPECT_EQ(keptDeleted, 0);
}

TEST(CanvasComponent, IsCreatedWhenFirstShownAndRepaintsOnlyWhenItGrows)
{
    FakeToolkit toolkit;
    Canvas canvas(toolkit);
    FakePeer& peer = fakePeer(canvas);
    // Setting bounds before the first show creates no native window. The window is made once, on
    // the first setVisible(true), and reused on later shows.
    canvas.setBounds(nullptr, { 10, 10, 110, 60 });
    EXPECT_EQ(canvas.nativeHandle(), 0u);
    canvas.setVisible(true);
    canvas.setVisible(false);
    canvas.setVisible(true);
    EXPECT_EQ(peer.count(PeerCommand::CreateWindow), 1);
    EXPECT_NE(canvas.nativeHandle(), 0u);

    const struct
    {
        int width, height;
        int invalidations;
    } steps[] = { { 100, 50, 0 }, { 90, 40, 0 }, { 120, 40, 1 }, { 120, 45, 2 }, { 10, 10, 2 } };
    for (const auto& step : steps) {
        canvas.resize(step.width, step.height);
        // resize keeps the top-left corner at (10, 10); Rect::fromSize turns a position and a size
        // into the edge form that bounds() returns.
        EXPECT_EQ(canvas.bounds(), Rect::fromSize(10, 10, step.width, step.height));
        EXPECT_EQ(peer.count(PeerCommand::Invalidate), step.invalidations)
            << step.width << "x" << step.height;
    }
    // move changes only the position and keeps the 10x10 size, negative coordinates included.
    canvas.move(-5, 7);
    EXPECT_EQ(canvas.bounds(), Rect::fromSize(-5, 7, 10, 10));
}

TEST(CanvasComponent, AlphaIsKeptWithinAByte)
{
    FakeToolkit toolkit;
    Canvas canvas(toolkit);
    // setAlpha clamps to 0 through 255 and sends the clamped value, not the requested one, to the
    // peer.
    const int cases[][2] = { { 255, 255 }, { 254, 254 }, { 0, 0 }, { 300, 255 }, { -4, 0 } };
    for (const auto& c : cases) {
        canvas.setAlpha(c[0]);
        EXPECT_EQ(canvas.alpha(), c[1]);
        EXPECT_EQ(fakePeer(canvas).calls.back().args.value, c[1]);
    }
}
