/*
 * Tests a batch that gathers window moves and applies them together. Deferred moves reach the
 * peers only when the batch fills its capacity or end() runs, and each such application is one
 * send to the user-interface thread. A canvas's bounds follow a deferred move at once, and a zero
 * width or height keeps that side as it is.
 */
#include "toolkit/WindowPosBatch.h"

#include "toolkit/Canvas.h"

#include <gtest/gtest.h>

#include "FakeToolkit.h"

TEST(WindowPosBatch, AppliesWhenFullAndBeginsAgainWithTheSameCapacity)
{
    FakeToolkit toolkit;
    std::vector<std::unique_ptr<Canvas>> canvases;
    for (int i = 0; i < 70; ++i)
        canvases.push_back(std::make_unique<Canvas>(toolkit));
    auto moved = [&] {
        int n = 0;
        for (auto& c : canvases)
            n += fakePeer(*c).count(PeerCommand::SetBounds);
        return n;
    };

    WindowPosBatch batch(toolkit, 32);
    for (int i = 0; i < 31; ++i)
        batch.deferMove(*canvases[i], i, 0, 10, 10);
    EXPECT_EQ(moved(), 0);
    EXPECT_EQ(batch.pendingCount(), 31);
    batch.deferMove(*canvases[31], 31, 0, 10, 10); // the 32nd fills it
    EXPECT_EQ(moved(), 32);
    EXPECT_EQ(batch.applyCount(), 1);
    EXPECT_EQ(toolkit.sends, 1); // all of them in one call on the user-interface thread
    for (int i = 32; i < 70; ++i)
        batch.deferMove(*canvases[i], i, 0, 10, 10);
    EXPECT_EQ(moved(), 64);
    EXPECT_EQ(batch.pendingCount(), 6);
    batch.end();
    EXPECT_EQ(moved(), 70);
    EXPECT_EQ(batch.applyCount(), 3);
    batch.end(); // nothing pending: nothing applied
    EXPECT_EQ(batch.applyCount(), 3);
    // Move i goes to x = i with size 10, so the last one is 69,0 to 79,10.
    EXPECT_EQ(fakePeer(*canvases[69]).calls.back().args.rect, (Rect { 69, 0, 79, 10 }));
}

TEST(WindowPosBatch, AZeroSideKeepsTheWindowsSizeAndTheBoundsFollowAtOnce)
{
    FakeToolkit toolkit;
    Canvas canvas(toolkit);
    canvas.setBounds(nullptr, { 0, 0, 40, 30 });
    {
        WindowPosBatch batch(toolkit);
        // Zero width and height keep 40 by 30, so the bounds become 100,200 to 140,230 at once.
        canvas.setBounds(&batch, Rect::fromSize(100, 200, 0, 0));
        EXPECT_EQ(canvas.bounds(), (Rect { 100, 200, 140, 230 }));
        // Only the height is zero here: the width becomes 50 and the height stays 30.
        batch.deferMove(canvas, 5, 6, 50, 0);
        EXPECT_EQ(canvas.bounds(), (Rect { 5, 6, 55, 36 }));
        EXPECT_EQ(fakePeer(canvas).count(PeerCommand::SetBounds), 1); // only the direct one so far
    } // the batch's end applies the rest
    // One direct call plus the two deferred ones, which were applied when the batch went out of
    // scope.
    EXPECT_EQ(fakePeer(canvas).count(PeerCommand::SetBounds), 3);
    EXPECT_EQ(fakePeer(canvas).calls.back().args.rect, (Rect { 5, 6, 55, 36 }));
}
