#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls the condition until it holds or the limit passes; answers the last result. The limit is
// generous: it only ends a test that would otherwise hang on a loaded machine.
inline bool eventually(
    const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
