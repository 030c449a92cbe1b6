/*
 * Routes a bar's window events to its pointer handlers. The right button opens the program's menu,
 * and a close request turns into the Exit command.
 */
#include "presentation/BarInput.h"

#include "presentation/BarRequests.h"
#include "presentation/MainWindow.h"
#include "toolkit/Canvas.h"

void BarInput::rightUp(Point client)
{
    // The point is relative to the bar, so the canvas bounds turn it into a screen point. For
    // example, client (5, 3) on a bar at (100, 40) opens the menu at (105, 43).
    Rect bounds = barCanvas().bounds();
    m_mainWindow.requests().showMenuAt({ bounds.left + client.x, bounds.top + client.y });
}

bool BarInput::onEvent(Component&, EventCode code, long param1, long param2)
{
    Point client = unpackPoint(param2);
    switch (code) {
    case EventCode::MouseMove:
        mouseMove(client, (param1 & LeftButtonDown) != 0);
        return true;
    case EventCode::LeftDown:
        leftDown(client);
        return true;
    case EventCode::LeftUp:
        leftUp(client);
        return true;
    case EventCode::RightUp:
        rightUp(client);
        return true;
    case EventCode::CloseQuery:
        // The bar stays; the program decides how to end.
        *reinterpret_cast<bool*>(param1) = false;
        m_mainWindow.requests().command(BarCommand::Exit);
        return true;
    default:
        return false;
    }
}
