#pragma once

class Component;

// Receives the mouse wheel for the whole program (the application routes it to the tile under
// the pointer). User-interface thread.
class WheelRouter
{
public:
    virtual ~WheelRouter() = default;
    // The pointer's screen position, the wheel delta (120 per notch, positive away from the
    // user) and the window that had the wheel event.
    virtual void routeWheel(int x, int y, int delta, Component* window) = 0;
};
