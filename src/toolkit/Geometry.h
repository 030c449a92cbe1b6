#pragma once

#include <algorithm>

// A point in device-independent pixels (screen or client coordinates, as the caller says).
struct Point
{
    int x { 0 };
    int y { 0 };

    constexpr bool operator==(const Point&) const = default;
};

// A rectangle from left, top up to (not including) right, bottom.
struct Rect
{
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool intersects(const Rect& o) const
    {
        return std::max(left, o.left) < std::min(right, o.right)
            && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    constexpr Rect movedTo(int x, int y) const { return { x, y, x + width(), y + height() }; }
    static constexpr Rect fromSize(int x, int y, int width, int height)
    {
        return { x, y, x + width, y + height };
    }

    constexpr bool operator==(const Rect&) const = default;
};

// Event parameters carry positions as x in the low 16 bits and y in the high 16 bits.
constexpr long packPoint(int x, int y)
{
    return static_cast<long>((static_cast<unsigned>(y & 0xffff) << 16) | static_cast<unsigned>(x & 0xffff));
}
constexpr Point unpackPoint(long packed)
{
    return { static_cast<short>(packed & 0xffff), static_cast<short>((packed >> 16) & 0xffff) };
}
