#pragma once

#include "docs/TileView.h"

#include <atomic>
#include <cstdint>
#include <functional>

// A tile that counts what its document asks of it.
class FakeTile final : public TileView
{
public:
    void repaint() override
    {
        ++repaints;
        if (onRepaint)
            onRepaint();
    }
    void layoutItems() override
    {
        ++layouts;
        if (onLayout)
            onLayout();
    }
    void setSlotBlanked(IconSlotId slot, bool blanked) override
    {
        (slot == IconSlotId::A ? blankedA : blankedB) = blanked;
    }
    void tick(uint32_t, uint32_t) override { ++ticks; }
    bool needsTicks() const override { return animating; }
    bool isShown() const override { return shown; }
    void setShown(bool value) override { shown = value; }
    void placeAtSavedPosition() override { placedAtSavedPosition = true; }
    void placeOnFreeArea() override { placedOnFreeArea = true; }
    bool isSmall() const override { return small; }
    void setSmall(bool value) override { small = value; }
    void setAlwaysOnTop(bool value) override { alwaysOnTop = value; }
    void setAlpha(uint8_t value) override { alpha = value; }

    std::atomic<int> repaints { 0 };
    std::atomic<int> layouts { 0 };
    std::atomic<int> ticks { 0 };
    std::atomic<bool> animating { false };
    std::atomic<bool> blankedA { false };
    std::atomic<bool> blankedB { false };
    std::atomic<bool> shown { false };
    std::atomic<bool> small { false };
    std::atomic<bool> alwaysOnTop { false };
    std::atomic<uint8_t> alpha { 255 };
    // Called at each repaint, on the thread that asks for it.
    std::function<void()> onRepaint;
    // Called at each new layout of the items, on the thread that asks for it.
    std::function<void()> onLayout;
    bool placedAtSavedPosition { false };
    bool placedOnFreeArea { false };
};
