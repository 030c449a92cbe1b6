#pragma once

// The Application as the desktop and the program's actions command it: its window state, its
// on-line state and the numbered commands of the bars (presentation/BarRequests.h). The
// program's Application (app) implements it; tests give a fake. Called on the user-interface
// thread.
class ApplicationCommands
{
public:
    virtual ~ApplicationCommands() = default;

    virtual bool isMinimised() const = 0;
    virtual void minimise(bool animate) = 0;
    virtual void restore(bool animate) = 0;
    virtual void bringToFront(bool activate) = 0;
    virtual bool online() const = 0;
    virtual void setOnline(bool online) = 0;
    // A command code of the bars; false for a code it does not handle.
    virtual bool onCommand(int code, int argument = 0) = 0;
};
