#pragma once

#include "core/Ticker.h"

#include <cstdint>
#include <functional>

class ApplicationWindows;
class JobPool;

// The Application as the start and quit sequences and the requests of a second start reach it.
// The program's Application (app) implements it; the lifecycle builds it with the factory the
// entry point gives (Lifecycle::setApplicationFactory). Calls come on the user-interface thread,
// except tick (the ticker's thread) and the quit command, which may run the quit on any thread.
class ApplicationControl : public TickerClient
{
public:
    ~ApplicationControl() override = default;

    // What its exit command runs: the lifecycle's quit sequence.
    virtual void setQuitCommand(std::function<void()> quit) = 0;
    // The rest of its construction once its settings are read, with the pool that may take more
    // script threads and the current time.
    virtual void applyStartSettings(JobPool* pool, uint32_t now) = 0;
    // Its windows once they are built; null when it runs headless.
    virtual ApplicationWindows* windows() const = 0;
    virtual bool online() const = 0;
    virtual bool isMinimised() const = 0;
    virtual void minimise(bool animate) = 0;
    virtual void restore(bool animate) = 0;
    virtual void bringToFront(bool activate) = 0;
};
