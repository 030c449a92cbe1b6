#pragma once

#include "toolkit/Geometry.h"

#include <vector>

class Component;
class Toolkit;

// Moves many windows together: moves are collected and applied back to back in one call on
// the user-interface thread, without changing stacking or activation. When the number of
// pending moves reaches the capacity they are applied and a new batch begins. A width or
// height of 0 keeps that side of the window's size.
class WindowPosBatch
{
public:
    explicit WindowPosBatch(Toolkit&, int capacity = 32);
    // Applies what is pending.
    ~WindowPosBatch();
    WindowPosBatch(const WindowPosBatch&) = delete;
    WindowPosBatch& operator=(const WindowPosBatch&) = delete;

    // Records the move in the component's bounds and queues it for its window.
    void deferMove(Component&, int x, int y, int width, int height);
    // Applies the pending moves; the batch can be used again afterwards.
    void end();

    int capacity() const { return m_capacity; }
    int pendingCount() const { return static_cast<int>(m_moves.size()); }
    // How many times moves were applied (rollovers and ends with something pending).
    int applyCount() const { return m_applyCount; }

private:
    struct Move
    {
        Component* component;
        Rect rect;
    };

    void apply();

    Toolkit& m_toolkit;
    int m_capacity;
    std::vector<Move> m_moves;
    int m_applyCount { 0 };
};
