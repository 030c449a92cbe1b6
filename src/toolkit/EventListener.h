#pragma once

#include "toolkit/ToolkitEvents.h"

class Component;

// Receives a component's events on the user-interface thread; true when it handled one.
class EventListener
{
public:
    virtual ~EventListener() = default;
    virtual bool onEvent(Component&, EventCode, long param1, long param2) = 0;
};
