#pragma once

#include "toolkit/Geometry.h"

#include <memory>

class BarRequests;
class MonitorList;
class SideBar;
class TitleBar;
class Toolkit;

// The arguments and answers of a main-window request.
struct MainWindowRequest
{
    BarRequests* requests { nullptr }; // create
    Point point; // setOrigin; origin answers here
    Rect rect; // titleBarBounds answers here
    bool flag { false }; // setOnline, setAlwaysOnTop, setRefreshing; isFullyVisible answers here
    int value { 0 }; // setAlpha
};

// The controller of the two bars that frame the grid's top-left corner: the title bar above
// the first row, the side bar left of the first column, 13 pixels higher. It answers the
// Application's numbered requests and moves the bars and every tile together. The grid origin
// is (sideBar.left + 26, sideBar.top + 13). User-interface thread only.
class MainWindow
{
public:
    MainWindow(Toolkit&, MonitorList&);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The numbered request (codes 2 to 23); false for a code it does not handle.
    bool request(int code, MainWindowRequest&);

    // Builds the bars (hidden until shown) with the receiver of their requests.
    void create(BarRequests&);
    bool isCreated() const { return m_titleBar != nullptr; }
    Point origin() const;
    // Moves the title bar's top-left to p (so the origin becomes p + (0, 13)), the side bar
    // beside it and every tile by the same displacement, in one batch.
    void setOrigin(Point p);
    void moveArrangementBy(int dx, int dy);
    // Brings bars dragged off every screen back into the nearest work area; bars that still
    // show on some screen stay where they were dropped.
    void bringBackIfOffScreen();
    void hide();
    void show();
    Rect titleBarBounds() const;
    void raise();
    void lower();
    void setOnline(bool);
    bool online() const { return m_online; }
    void setAlwaysOnTop(bool);
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    void setAlpha(int alpha);
    // One step of the refresh animation while refreshing.
    void animationTick();
    void setRefreshing(bool);
    bool refreshing() const { return m_refreshing; }
    bool isFullyVisible();

    BarRequests& requests() const { return *m_requests; }
    TitleBar* titleBar() const { return m_titleBar.get(); }
    SideBar* sideBar() const { return m_sideBar.get(); }
    Toolkit& toolkit() const { return m_toolkit; }
    MonitorList& monitors() const { return m_monitors; }

private:
    Toolkit& m_toolkit;
    MonitorList& m_monitors;
    BarRequests* m_requests { nullptr };
    std::unique_ptr<TitleBar> m_titleBar;
    std::unique_ptr<SideBar> m_sideBar;
    bool m_online { true };
    bool m_refreshing { false };
    bool m_alwaysOnTop { false };
};
