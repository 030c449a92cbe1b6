#pragma once

class Component;

// The script host's object for a control that a Tesk script made: told once when the
// control is disposed or destroyed, after which it must not use the component.
class ComponentObserver
{
public:
    virtual ~ComponentObserver() = default;
    virtual void componentGone(Component&) = 0;
};
