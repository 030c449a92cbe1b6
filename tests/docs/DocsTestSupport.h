/*
 * Small helpers for the docs tests: writing and reading whole files as raw bytes, and polling a
 * condition until it holds or a time limit passes.
 */
#pragma once

#include "support/TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

inline void writeFile(const std::string& path, std::string_view content)
{
    // trunc drops any earlier content; binary keeps the bytes unchanged on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The iterator pair reads the whole stream up to end of file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls the condition every 10 ms until it holds or the time is up; answers the last result.
inline bool waitUntil(
    const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto end = std::chrono::steady_clock::now() + limit;
    // The condition is checked at least once, even with a zero limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
