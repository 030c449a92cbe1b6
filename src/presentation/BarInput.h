#pragma once

#include "toolkit/EventListener.h"
#include "toolkit/Geometry.h"

class Canvas;
class MainWindow;

// The pointer input of a bar of the main window. Each bar answers its own moves and presses;
// both answer the right button with the program's menu at the pointer and a close request with
// the program's exit. User-interface thread only.
class BarInput : public EventListener
{
public:
    virtual void mouseMove(Point client, bool leftHeld) = 0;
    virtual void leftDown(Point client) = 0;
    virtual void leftUp(Point client) = 0;
    void rightUp(Point client);

    bool onEvent(Component&, EventCode, long param1, long param2) final;

protected:
    explicit BarInput(MainWindow& mainWindow)
        : m_mainWindow(mainWindow)
    { }
    ~BarInput() override = default;

    // The bar's canvas, to place the menu on the screen.
    virtual Canvas& barCanvas() = 0;

    MainWindow& m_mainWindow;
};
