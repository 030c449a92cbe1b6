#pragma once

// What the skin registry tells the windows: the presentation repaints its tiles.
class SkinRegistryListener
{
public:
    virtual ~SkinRegistryListener() = default;
    // Another skin or hue: every visible tile repaints.
    virtual void skinChanged() = 0;
    // The alert glow moved: the alerting tiles repaint.
    virtual void alertGlowChanged() = 0;
};
