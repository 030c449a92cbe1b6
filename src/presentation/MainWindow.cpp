/*
 * Controls the title bar and side bar that frame the grid's corner, and carries out the
 * Application's numbered requests on them. create must come first: it stores the bar-requests
 * receiver and builds both bars, and every request except 3 and 8 is refused until the title bar
 * exists. Moves go through setOrigin, which shifts both bars, and every tile through the receiver,
 * by one displacement in a single window batch. Visibility, z-order, topmost and alpha are applied
 * to both bars alike, while the online and refreshing states repaint only the side bar.
 */
#include "presentation/MainWindow.h"

#include "presentation/BarRequests.h"
#include "presentation/GridCell.h"
#include "presentation/SideBar.h"
#include "presentation/TitleBar.h"
#include "toolkit/MonitorList.h"
#include "toolkit/WindowPosBatch.h"

#include <algorithm>

MainWindow::MainWindow(Toolkit& toolkit, MonitorList& monitors)
    : m_toolkit(toolkit)
    , m_monitors(monitors)
{ }

MainWindow::~MainWindow() = default;

bool MainWindow::request(int code, MainWindowRequest& args)
{
    switch (code) {
    // Code 3 builds the bars and fails without a receiver; code 8 is accepted without doing
    // anything, even before creation.
    case 3:
        if (!args.requests)
            return false;
        create(*args.requests);
        return true;
    case 8:
        return true;
    }
    // Every code below needs the bars.
    if (!isCreated())
        return false;
    switch (code) {
    case 4:
        args.point = origin();
        return true;
    case 5:
        setOrigin(args.point);
        return true;
    // Codes 2 and 10 both hide the bars.
    case 2:
    case 10:
        hide();
        return true;
    case 11:
        show();
        return true;
    case 13:
        args.rect = titleBarBounds();
        return true;
    case 14:
        raise();
        return true;
    case 15:
        lower();
        return true;
    case 16:
        setOnline(args.flag);
        return true;
    case 19:
        setAlwaysOnTop(args.flag);
        return true;
    case 20:
        setAlpha(args.value);
        return true;
    case 21:
        animationTick();
        return true;
    case 22:
        setRefreshing(args.flag);
        return true;
    case 23:
        args.flag = isFullyVisible();
        return true;
    default:
        return false;
    }
}

void MainWindow::create(BarRequests& requests)
{
    m_requests = &requests;
    m_titleBar = std::make_unique<TitleBar>(m_toolkit, *this);
    m_sideBar = std::make_unique<SideBar>(m_toolkit, *this);
}

Point MainWindow::origin() const
{
    Rect side = m_sideBar->canvas().bounds();
    // For example, a side bar whose top-left is (100, 200) gives the origin (100 + SideBar::Width,
    // 213).
    return { side.left + SideBar::Width, side.top + GridCell::HalfHeight };
}

void MainWindow::setOrigin(Point p)
{
    Rect title = m_titleBar->canvas().bounds();
    // The displacement is measured from the title bar's current top-left, so the tiles move by the
    // same amount. For example, a title bar at (50, 37) and p = (60, 40) give dx 10 and dy 3.
    int dx = p.x - title.left;
    int dy = p.y - title.top;
    WindowPosBatch batch(m_toolkit, 32);
    batch.deferMove(m_titleBar->canvas(), p.x, p.y, 0, 0);
    // The side bar goes SideBar::Width to the left of the title bar, at the same top.
    batch.deferMove(m_sideBar->canvas(), p.x - SideBar::Width, p.y, 0, 0);
    m_requests->moveTilesBy(batch, dx, dy);
    batch.end();
}

void MainWindow::moveArrangementBy(int dx, int dy)
{
    Rect title = m_titleBar->canvas().bounds();
    // The bars are repainted after the move.
    setOrigin({ title.left + dx, title.top + dy });
    m_titleBar->canvas().repaint();
    m_sideBar->canvas().repaint();
}

void MainWindow::bringBackIfOffScreen()
{
    Rect title = m_titleBar->canvas().bounds();
    Rect side = m_sideBar->canvas().bounds();
    // The frame is the smallest rectangle that holds both bars.
    Rect frame { std::min(title.left, side.left), std::min(title.top, side.top),
        std::max(title.right, side.right), std::max(title.bottom, side.bottom) };
    Rect fitted = m_monitors.bringBackIfOffScreen(frame);
    // The arrangement moves only when the monitor list changed the frame's top-left; a change of
    // size alone is ignored.
    if (fitted.left != frame.left || fitted.top != frame.top)
        moveArrangementBy(fitted.left - frame.left, fitted.top - frame.top);
}

void MainWindow::hide()
{
    m_titleBar->canvas().setVisible(false);
    m_sideBar->canvas().setVisible(false);
}

void MainWindow::show()
{
    m_titleBar->canvas().setVisible(true);
    m_sideBar->canvas().setVisible(true);
}

Rect MainWindow::titleBarBounds() const
{
    return m_titleBar->canvas().bounds();
}

void MainWindow::raise()
{
    for (Canvas* canvas : { &m_titleBar->canvas(), &m_sideBar->canvas() }) {
        // Topmost is switched on and then set back to the stored setting, so the bar ends up
        // topmost only when always-on-top is on.
        canvas->setTopmost(true);
        canvas->setTopmost(m_alwaysOnTop);
        canvas->setZOrder(nullptr, ZOrderActivation::Activate, ZOrderRequest::Deferred);
    }
}

void MainWindow::lower()
{
    m_titleBar->canvas().setZOrder(nullptr, ZOrderActivation::Keep, ZOrderRequest::Direct);
    m_sideBar->canvas().setZOrder(nullptr, ZOrderActivation::Keep, ZOrderRequest::Direct);
}

void MainWindow::setOnline(bool online)
{
    m_online = online;
    m_sideBar->canvas().repaint();
}

void MainWindow::setAlwaysOnTop(bool onTop)
{
    m_alwaysOnTop = onTop;
    m_titleBar->canvas().setTopmost(onTop);
    m_sideBar->canvas().setTopmost(onTop);
}

void MainWindow::setAlpha(int alpha)
{
    m_titleBar->canvas().setAlpha(alpha);
    m_sideBar->canvas().setAlpha(alpha);
}

void MainWindow::animationTick()
{
    // The animation advances only while refreshing, and the side bar repaints only when
    // advanceAnimation reports a change.
    if (m_refreshing && m_sideBar->advanceAnimation())
        m_sideBar->canvas().repaint();
}

void MainWindow::setRefreshing(bool refreshing)
{
    // Returning early on an unchanged state keeps the animation from being reset.
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    m_sideBar->resetAnimation();
    m_sideBar->canvas().repaint();
}

bool MainWindow::isFullyVisible()
{
    return m_titleBar->canvas().isFullyVisible() && m_sideBar->canvas().isFullyVisible();
}
