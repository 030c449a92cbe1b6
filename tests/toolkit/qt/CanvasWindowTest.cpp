/*
 * Tests a Canvas shown as a real X11 window through its Qt peer, checking geometry, painting,
 * mouse input, stacking, opacity, wheel routing, close queries and repaint timing against what the
 * X server itself reports. Helpers build a placed and shown canvas, record listener events, fill
 * the canvas with one colour and read single pixels back from the server through xcb. Most tests
 * change state through the Canvas and then wait with processUntil until the window session shows
 * the result, because the window manager and server answer asynchronously. Tests that install a
 * stack-allocated listener or wheel router remove it again before they return.
 */
#include "toolkit/Canvas.h"

#include "gfx/Brush.h"
#include "gfx/DrawSurface.h"
#include "toolkit/EventListener.h"
#include "toolkit/Painter.h"
#include "toolkit/WheelRouter.h"
#include "toolkit/qt/CanvasWidget.h"
#include "toolkit/qt/QtCanvasPeer.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "WindowTest.h"

namespace {

// One listener callback as recorded: the event code, param1 (the button flags in these tests) and
// param2 unpacked into a client point.
struct MouseEvent
{
    EventCode code;
    long buttons;
    Point at;
};

// Answers true to every event, so the canvas treats each one as handled. Events are kept in
// arrival order, which last() relies on.
struct MouseRecorder final : EventListener
{
    bool onEvent(Component&, EventCode code, long param1, long param2) override
    {
        // param2 carries the position packed into one long; unpackPoint turns it back into x and
        // y.
        events.push_back({ code, param1, unpackPoint(param2) });
        return true;
    }
    bool has(EventCode code) const
    {
        for (const auto& e : events)
            if (e.code == code)
                return true;
        return false;
    }
    // Searches from the newest end, so the most recent event of that code is returned. The pointer
    // points into events and becomes invalid once another event is pushed.
    const MouseEvent* last(EventCode code) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
    std::vector<MouseEvent> events;
};

// Fills the canvas with one colour.
struct FillPainter final : Painter
{
    explicit FillPainter(Colour colour)
        : colour(colour)
    { }
    // Fills exactly the area it is asked for and records it as left, top, right, bottom: a paint
    // of x 0, y 0, width 182, height 52 records {0, 0, 182, 52}. Tests use this to see which area
    // the canvas asked to be painted.
    void paint(DrawSurface& surface, int x, int y, int width, int height) override
    {
        Brush brush(colour);
        surface.selectBrush(&brush);
        surface.rectangle(x, y, x + width, y + height);
        // Deselected before the local brush is destroyed, so the surface holds no pointer to it
        // afterwards.
        surface.selectBrush(nullptr);
        painted = { x, y, x + width, y + height };
    }
    Colour colour;
    Rect painted;
};

// The painter is set before the canvas is shown, so the very first paint already uses it. Bounds
// are left, top, right, bottom in screen coordinates. After the server reports the window
// viewable, processFor(100) gives the first paints and geometry time to settle.
std::unique_ptr<Canvas> shownCanvas(const Rect& bounds, Painter* painter = nullptr)
{
    auto canvas = std::make_unique<Canvas>(WindowTest::toolkit());
    canvas->setPainter(painter);
    canvas->setBounds(nullptr, bounds);
    canvas->setVisible(true);
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value. A failure is reported, but the canvas is still returned.
    EXPECT_TRUE(waitUntilViewable(canvas->nativeHandle())) << "the canvas never appeared";
    processFor(100);
    return canvas;
}

// What the X server shows of the window at a point, read back from the server.
QColor shownAt(uint64_t window, int x, int y)
{
    // Without the X11 native interface or its connection, an invalid QColor is returned. It
    // compares unequal to every colour the tests expect.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    // Asks for a 1 by 1 image in Z-pixmap format with every plane (mask ~0u), so the reply holds
    // that one pixel as the server stores it.
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window),
        static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u);
    // xcb allocates the reply with malloc, so std::free releases it on every return path.
    std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
        xcb_get_image_reply(c, cookie, nullptr), std::free);
    // A null reply or fewer than four bytes means no full 32-bit pixel came back, and an invalid
    // colour is returned.
    if (!reply || xcb_get_image_data_length(reply.get()) < 4)
        return {};
    const uint8_t* p = xcb_get_image_data(reply.get());
    // Reads the first three bytes as blue, green and red, the byte order of a 32-bit little-endian
    // pixel.
    return QColor(p[2], p[1], p[0]);
}

// Returns -1 when the window is absent. Callers check >= 0 first, so a missing window cannot pass
// a lower-than comparison with -1.
int indexIn(const std::vector<uint64_t>& order, uint64_t window)
{
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == window)
            return static_cast<int>(i);
    return -1;
}

}

TEST(CanvasWindow, IsAFramelessWindowAtItsBoundsThatThePainterFills)
{
    FillPainter painter({ 200, 40, 10 });
    // Bounds are edges, so the window must come out 282 - 100 = 182 wide and 172 - 120 = 52 high.
    auto canvas = shownCanvas({ 100, 120, 282, 172 }, &painter);
    auto geometry = WindowTest::session().geometry(canvas->nativeHandle());
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 100);
    EXPECT_EQ(geometry->y, 120);
    EXPECT_EQ(geometry->width, 182);
    EXPECT_EQ(geometry->height, 52);
    ASSERT_TRUE(processUntil([&] { return painter.painted == Rect { 0, 0, 182, 52 }; }));

    // grab renders the widget into a pixmap. Its opposite corners, (0, 0) and (181, 51), show
    // whether the painter filled the whole client area.
    auto* widget = static_cast<QtCanvasPeer*>(canvas->peer())->widget();
    QImage picture = widget->grab().toImage();
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(200, 40, 10));
    EXPECT_EQ(picture.pixelColor(181, 51), QColor(200, 40, 10));
    // No taskbar entry: the window manager is told it is a utility window.
    auto type = WindowTest::session().property(canvas->nativeHandle(), "_NET_WM_WINDOW_TYPE");
    ASSERT_TRUE(type);
    EXPECT_NE(type->find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << *type;
}

TEST(CanvasWindow, ReportsMouseInputWithButtonStateAndClientPosition)
{
    // The origin is (200, 200), so the screen point (230, 240) is the client point (30, 40).
    auto canvas = shownCanvas({ 200, 200, 400, 300 });
    MouseRecorder recorder;
    canvas->setListener(&recorder);
    WindowSession& session = WindowTest::session();

    ASSERT_TRUE(session.movePointer(230, 240));
    ASSERT_TRUE(processUntil([&] {
        const MouseEvent* move = recorder.last(EventCode::MouseMove);
        return move && move->at == Point { 30, 40 };
    }));
    // No button flag is set before any press.
    EXPECT_EQ(recorder.last(EventCode::MouseMove)->buttons, 0);

    ASSERT_TRUE(session.pressButton(1));
    ASSERT_TRUE(processUntil([&] { return recorder.has(EventCode::LeftDown); }));
    EXPECT_EQ(recorder.last(EventCode::LeftDown)->at, (Point { 30, 40 }));
    EXPECT_EQ(recorder.last(EventCode::LeftDown)->buttons & LeftButtonDown, LeftButtonDown);

    // Dragged outside the window while held: the canvas still hears of it (mouse capture).
    ASSERT_TRUE(session.movePointer(450, 350));
    // (450, 350) minus the origin (200, 200) is (250, 150). That lies outside the 200 by 100
    // window, so the event arrives only because the pressed canvas captured the mouse.
    ASSERT_TRUE(processUntil([&] {
        const MouseEvent* move = recorder.last(EventCode::MouseMove);
        return move && move->at == Point { 250, 150 };
    }));
    EXPECT_EQ(recorder.last(EventCode::MouseMove)->buttons & LeftButtonDown, LeftButtonDown);
    ASSERT_TRUE(session.releaseButton(1));
    ASSERT_TRUE(processUntil([&] { return recorder.has(EventCode::LeftUp); }));
    EXPECT_EQ(recorder.last(EventCode::LeftUp)->at, (Point { 250, 150 }));
    // The release reports the button state after it, with the left flag already cleared.
    EXPECT_EQ(recorder.last(EventCode::LeftUp)->buttons & LeftButtonDown, 0);

    ASSERT_TRUE(session.movePointer(210, 205));
    // Button 3 is the right button. (210, 205) minus the origin gives the client point (10, 5).
    ASSERT_TRUE(session.click(3));
    ASSERT_TRUE(processUntil([&] { return recorder.has(EventCode::RightUp); }));
    EXPECT_EQ(recorder.last(EventCode::RightUp)->at, (Point { 10, 5 }));
    // A right press and a double click are no events of a canvas.
    for (const MouseEvent& e : recorder.events)
        EXPECT_TRUE(e.code == EventCode::MouseMove || e.code == EventCode::LeftDown
            || e.code == EventCode::LeftUp || e.code == EventCode::RightUp)
            << static_cast<int>(e.code);
    // Removed before the stack recorder goes out of scope.
    canvas->setListener(nullptr);
}

// During a drag the program moves the window on every pointer move, and the server's events
// still come relative to where the window was. Were the client position taken from the event,
// a tile dragged by its left edge would add each move still in flight to the next one and run
// off to the screen's corner.
TEST(CanvasWindow, PointerPositionsAreMeasuredFromWhereTheProgramPlacedTheWindow)
{
    auto canvas = shownCanvas({ 200, 200, 400, 300 });
    MouseRecorder recorder;
    canvas->setListener(&recorder);
    // The program now places the window at (150, 200). The server may still show it at (200, 200)
    // when the next pointer event is made.
    canvas->move(150, 200);
    ASSERT_EQ(canvas->bounds(), (Rect { 150, 200, 350, 300 }));

    // What the server sends for the pointer at (230, 240) before it has moved the window.
    QMouseEvent lagging(QEvent::MouseMove, QPointF(30, 40), QPointF(230, 240), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    // sendEvent delivers at once, so the recorder holds the result without running the event loop.
    QCoreApplication::sendEvent(static_cast<QtCanvasPeer*>(canvas->peer())->widget(), &lagging);

    const MouseEvent* move = recorder.last(EventCode::MouseMove);
    ASSERT_NE(move, nullptr);
    // Global (230, 240) minus the bounds the program set, (150, 200), gives (80, 40). Using the
    // event's local (30, 40) instead would be wrong by the distance of the move.
    EXPECT_EQ(move->at, (Point { 80, 40 }));
    canvas->setListener(nullptr);
}

TEST(CanvasWindow, TopmostSetsAndClearsTheAboveState)
{
    auto canvas = shownCanvas({ 50, 50, 150, 100 });
    WindowSession& session = WindowTest::session();
    // Reads _NET_WM_STATE as text and looks for the ABOVE atom name in it. An absent property
    // counts as not above.
    auto above = [&] {
        auto state = session.property(canvas->nativeHandle(), "_NET_WM_STATE");
        return state && state->find("_NET_WM_STATE_ABOVE") != std::string::npos;
    };
    EXPECT_FALSE(above());
    canvas->setTopmost(true);
    EXPECT_TRUE(processUntil(above));
    canvas->setTopmost(false);
    EXPECT_TRUE(processUntil([&] { return !above(); }));
    // Neither change hid or re-created the window.
    EXPECT_TRUE(session.isViewable(canvas->nativeHandle()));
}

TEST(CanvasWindow, AlphaBelowFullIsAnOpacityAndFullRemovesIt)
{
    auto canvas = shownCanvas({ 50, 50, 150, 100 });
    WindowSession& session = WindowTest::session();
    auto opacity = [&]() -> std::optional<std::string> {
        return session.property(canvas->nativeHandle(), "_NET_WM_WINDOW_OPACITY");
    };
    EXPECT_FALSE(opacity());
    // 254 is the highest alpha below full, the case closest to the point where the opacity is
    // removed.
    canvas->setAlpha(254);
    // On timeout the xprop dump of the window is printed, to show which properties it did have.
    ASSERT_TRUE(processUntil([&] { return opacity().has_value(); }, 3000))
        << session.run({ "xprop", "-id", std::to_string(canvas->nativeHandle()) }).value_or("no window");
    unsigned long value = std::strtoul(opacity()->c_str(), nullptr, 10);
    // The property is a fraction of 0xffffffff. 254 / 255 is about 0.996, checked to within 0.001.
    EXPECT_NEAR(static_cast<double>(value) / 0xffffffffu, 254 / 255.0, 0.001);
    // Full alpha deletes the property instead of setting it to its maximum.
    canvas->setAlpha(255);
    EXPECT_TRUE(processUntil([&] { return !opacity().has_value(); }));
}

TEST(CanvasWindow, IsFullyVisibleUntilAnotherWindowCoversACorner)
{
    auto canvas = shownCanvas({ 300, 300, 400, 380 });
    EXPECT_TRUE(processUntil([&] { return canvas->isFullyVisible(); }));
    // Another program's window would count the same: the X server's stacking order is read.
    auto cover = shownCanvas({ 390, 370, 450, 420 }); // over the bottom right corner only
    // The cover {390, 370, 450, 420} overlaps the canvas {300, 300, 400, 380} only at 390..400 by
    // 370..380, its bottom right corner.
    EXPECT_TRUE(processUntil([&] { return !canvas->isFullyVisible(); }));
    EXPECT_TRUE(cover->isFullyVisible());
    cover->setVisible(false);
    EXPECT_TRUE(processUntil([&] { return canvas->isFullyVisible(); }));

    // Never shown, so there is no native window, and the answer is false rather than true.
    Canvas never(WindowTest::toolkit());
    EXPECT_FALSE(never.isFullyVisible()); // no window at all
}

TEST(CanvasWindow, ZOrderWithoutActivationPutsTheCanvasBelowAnother)
{
    WindowSession& session = WindowTest::session();
    auto first = shownCanvas({ 600, 100, 700, 200 });
    auto second = shownCanvas({ 650, 150, 750, 250 });
    uint64_t a = first->nativeHandle();
    uint64_t b = second->nativeHandle();
    // A later index is higher in the stack, as these checks assume. The test waits until both
    // windows are listed and second is above first.
    ASSERT_TRUE(processUntil([&] {
        auto order = session.stackingOrder();
        return indexIn(order, a) >= 0 && indexIn(order, b) > indexIn(order, a);
    }));
    uint64_t activeBefore = session.activeWindow();

    // Places second directly below first, without activating it.
    second->setZOrder(first.get(), ZOrderActivation::Keep, ZOrderRequest::Direct);
    EXPECT_TRUE(processUntil([&] {
        auto order = session.stackingOrder();
        return indexIn(order, b) >= 0 && indexIn(order, b) < indexIn(order, a);
    }));
    // Keep activation leaves the active window as it was and never makes second active.
    EXPECT_EQ(session.activeWindow(), activeBefore);
    EXPECT_NE(session.activeWindow(), b);
    // second {650, 150, 750, 250} now lies under first {600, 100, 700, 200} at its top left
    // corner, 650..700 by 150..200.
    EXPECT_TRUE(processUntil([&] { return !second->isFullyVisible(); })); // first now covers its corner

    // At the bottom without another canvas to follow.
    first->setZOrder(nullptr, ZOrderActivation::Keep, ZOrderRequest::Direct);
    EXPECT_TRUE(processUntil([&] {
        auto order = session.stackingOrder();
        return indexIn(order, a) >= 0 && indexIn(order, a) < indexIn(order, b);
    }));
}

TEST(CanvasWindow, ADeferredActivatingRequestRaisesTheCanvasFromTheEventLoop)
{
    WindowSession& session = WindowTest::session();
    auto first = shownCanvas({ 600, 300, 700, 400 });
    auto second = shownCanvas({ 650, 350, 750, 450 });
    // No window to follow, Activate and Deferred: the request is carried out from the event loop
    // and raises first above second.
    first->setZOrder(nullptr, ZOrderActivation::Activate, ZOrderRequest::Deferred);
    uint64_t a = first->nativeHandle();
    uint64_t b = second->nativeHandle();
    EXPECT_TRUE(processUntil([&] {
        auto order = session.stackingOrder();
        return indexIn(order, b) >= 0 && indexIn(order, a) > indexIn(order, b);
    }));
    // second had covered first's bottom right corner. Once first is raised, nothing covers it.
    EXPECT_TRUE(processUntil([&] { return first->isFullyVisible(); }));
}

TEST(CanvasWindow, AMoveByTheWindowSystemUpdatesTheBoundsAndKeepsTheSize)
{
    auto canvas = shownCanvas({ 10, 10, 60, 40 });
    // xdotool moves the window from outside the program, as the window system would. --sync makes
    // it wait until the move is done.
    ASSERT_TRUE(WindowTest::session().run(
        { "xdotool", "windowmove", "--sync", std::to_string(canvas->nativeHandle()), "300", "310" }));
    // The new origin (300, 310) plus the original 50 by 30 size gives {300, 310, 350, 340}.
    EXPECT_TRUE(processUntil([&] {
        return canvas->bounds() == Rect { 300, 310, 350, 340 };
    })) << canvas->bounds().left
        << "," << canvas->bounds().top;
}

TEST(CanvasWindow, ACanvasMadeOnAWorkerThreadGetsItsWindowOnTheUserInterfaceThread)
{
    std::unique_ptr<Canvas> canvas;
    std::atomic<bool> done { false };
    std::thread worker([&] {
        canvas = std::make_unique<Canvas>(WindowTest::toolkit());
        canvas->setBounds(nullptr, { 20, 500, 120, 560 });
        canvas->setVisible(true); // waits for the user-interface thread
        done = true;
    });
    // The test thread keeps processing instead of joining at once. The worker's setVisible waits
    // for this thread, so joining first would block both threads.
    ASSERT_TRUE(processUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_NE(canvas->nativeHandle(), 0u);
    EXPECT_TRUE(waitUntilViewable(canvas->nativeHandle()));
    auto* widget = static_cast<QtCanvasPeer*>(canvas->peer())->widget();
    // The widget belongs to the test thread, the user-interface thread, even though the canvas was
    // made on the worker.
    EXPECT_EQ(widget->thread(), QThread::currentThread());
}

TEST(CanvasWindow, TheWheelGoesToTheProgramsRouterWithTheScreenPosition)
{
    struct Router final : WheelRouter
    {
        void routeWheel(int x, int y, int delta, Component* window) override
        {
            calls.push_back({ { x, y }, delta, window });
        }
        struct Call
        {
            Point at;
            int delta;
            Component* window;
        };
        std::vector<Call> calls;
    } router;
    auto canvas = shownCanvas({ 800, 600, 900, 700 });
    // Installed only after the canvas is shown. It is removed before the ASSERT on the next lines,
    // so a failure cannot leave the stack router installed.
    WindowTest::toolkit().setWheelRouter(&router);
    ASSERT_TRUE(WindowTest::session().movePointer(850, 640));
    // Button 5 is the wheel turned towards the user. One notch arrives as delta -120, at the
    // screen position of the pointer.
    ASSERT_TRUE(WindowTest::session().click(5)); // one notch towards the user
    bool routed = processUntil([&] { return !router.calls.empty(); });
    WindowTest::toolkit().setWheelRouter(nullptr);
    ASSERT_TRUE(routed);
    EXPECT_EQ(router.calls[0].at, (Point { 850, 640 }));
    EXPECT_EQ(router.calls[0].delta, -120);
    EXPECT_EQ(router.calls[0].window, canvas.get());
}

TEST(CanvasWindow, ACloseRequestAsksTheListenerWhichMayKeepTheWindow)
{
    struct Keeper final : EventListener
    {
        bool onEvent(Component&, EventCode code, long param1, long) override
        {
            // Answers only close queries. param1 carries the address of the flag that says whether
            // the close may go ahead.
            if (code != EventCode::CloseQuery)
                return false;
            ++queries;
            *reinterpret_cast<bool*>(param1) = allow;
            return true;
        }
        bool allow { false };
        int queries { 0 };
    } keeper;
    auto canvas = shownCanvas({ 900, 100, 1000, 160 });
    canvas->setListener(&keeper);
    uint64_t window = canvas->nativeHandle();
    // A close request (as the window manager's close box sends it) with the flag cleared.
    canvas->peer()->handle(PeerCommand::Close, {});
    EXPECT_EQ(keeper.queries, 1);
    processFor(100);
    EXPECT_TRUE(WindowTest::session().isViewable(window));
    keeper.allow = true;
    canvas->peer()->handle(PeerCommand::Close, {});
    EXPECT_EQ(keeper.queries, 2);
    // With the flag set, the same request now hides the window.
    EXPECT_TRUE(processUntil([&] { return !WindowTest::session().isViewable(window); }));
    canvas->setListener(nullptr);
}

TEST(CanvasWindow, ARepaintNowPaintsItsAreaBeforeAnsweringAndOneAskedDuringAPaintWaitsForTheLoop)
{
    // Counts paints and tells which of two points the last one showed; may ask for another
    // repaint from inside its paint.
    struct AreaPainter final : Painter
    {
        void paint(DrawSurface& surface, int, int, int, int) override
        {
            ++paints;
            // (20, 20) lies in the first area asked for, {10, 10, 50, 30}. (150, 40) lies only in
            // the one asked during a paint, {140, 30, 170, 50}.
            showedInside = surface.showsAny(20, 20, 21, 21);
            showedOutside = surface.showsAny(150, 40, 151, 41);
            // exchange clears the flag, so the nested request is made once and the paints cannot
            // chain without end.
            if (std::exchange(askDuringPaint, false))
                canvas->repaintNow({ 140, 30, 170, 50 });
        }
        Canvas* canvas { nullptr };
        int paints { 0 };
        bool showedInside { false };
        bool showedOutside { false };
        bool askDuringPaint { false };
    } painter;
    auto canvas = shownCanvas({ 100, 120, 282, 172 }, &painter);
    painter.canvas = canvas.get();
    ASSERT_TRUE(processUntil([&] { return painter.paints > 0; }));
    // Lets the first paints run out before paints is counted.
    processFor(100);

    const int before = painter.paints;
    canvas->repaintNow({ 10, 10, 50, 30 });
    EXPECT_EQ(painter.paints, before + 1) << "painted before answering";
    EXPECT_TRUE(painter.showedInside);
    EXPECT_FALSE(painter.showedOutside) << "only the area asked for";

    painter.askDuringPaint = true;
    // The paint asks for another repaint. That one must not run inside the paint, so only one
    // paint is added here.
    canvas->repaintNow({ 10, 10, 50, 30 });
    EXPECT_EQ(painter.paints, before + 2) << "no paint inside a paint";
    // The deferred paint shows only its own area, so the inside point now reports false.
    ASSERT_TRUE(processUntil([&] { return painter.paints == before + 3; }))
        << "the repaint asked during the paint comes from the loop";
    EXPECT_TRUE(painter.showedOutside);
    EXPECT_FALSE(painter.showedInside);
}

TEST(CanvasWindow, ARepaintNowReachesTheScreenAtOnceAndQtsLaterFlushesKeepIt)
{
    struct CountingFill final : Painter
    {
        void paint(DrawSurface& surface, int x, int y, int width, int height) override
        {
            ++paints;
            Brush brush(colour);
            surface.selectBrush(&brush);
            surface.rectangle(x, y, x + width, y + height);
            surface.selectBrush(nullptr);
        }
        Colour colour { 200, 40, 10 };
        int paints { 0 };
    } painter;
    auto canvas = shownCanvas({ 100, 120, 282, 172 }, &painter);
    const uint64_t window = canvas->nativeHandle();
    const QColor red(200, 40, 10), blue(10, 90, 220), green(30, 160, 60);
    // Coordinates are client coordinates of the window. (100, 40) is outside every area repainted
    // later.
    ASSERT_TRUE(processUntil([&] { return shownAt(window, 100, 40) == red; }));

    painter.colour = { 10, 90, 220 };
    canvas->repaintNow({ 10, 10, 50, 30 });
    // Shown before the loop runs again: only the area asked for changed.
    EXPECT_EQ(shownAt(window, 10, 10), blue);
    // (49, 29) is the last pixel inside {10, 10, 50, 30}, because right and bottom are exclusive.
    EXPECT_EQ(shownAt(window, 49, 29), blue);
    EXPECT_EQ(shownAt(window, 100, 40), red);

    // Qt's own repaint of another area, an expose, and a flush of the whole window's backing
    // store: none may bring the old colour back.
    painter.colour = { 30, 160, 60 };
    // Qt's ordinary repaint, which arrives from the event loop, hence the wait.
    canvas->repaint({ 60, 10, 100, 30 });
    ASSERT_TRUE(processUntil([&] { return shownAt(window, 70, 20) == green; }));
    EXPECT_EQ(shownAt(window, 20, 20), blue);
    const int paintsBefore = painter.paints;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    // exposures set and a zero width and height make the server clear the whole window and send
    // expose events for it.
    xcb_clear_area(x11->connection(), 1, static_cast<xcb_window_t>(window), 0, 0, 0, 0);
    xcb_flush(x11->connection());
    processFor(300);
    auto* widget = static_cast<QtCanvasPeer*>(canvas->peer())->widget();
    widget->backingStore()->flush(QRegion(widget->rect()), widget->windowHandle());
    // No paint ran, so the exposes and the flush were served from the backing store. The checks
    // below prove the store holds the blue written by repaintNow.
    ASSERT_EQ(painter.paints, paintsBefore) << "the window shows its backing store without painting";
    EXPECT_EQ(shownAt(window, 20, 20), blue);
    EXPECT_EQ(shownAt(window, 70, 20), green);
    // (150, 40) was never repainted and keeps the first red.
    EXPECT_EQ(shownAt(window, 150, 40), red);
}
