#pragma once

#include "gfx/Colour.h"

class DrawSurface;

// A solid pen one pixel wide. It remembers the surface it was last selected into and, when
// destroyed, leaves that surface with the null pen, so a surface never draws with a pen that
// is gone.
class Pen
{
public:
    explicit Pen(Colour colour)
        : m_colour(colour)
    { }
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    Colour colour() const { return m_colour; }

private:
    friend class DrawSurface;
    Colour m_colour;
    DrawSurface* m_surface { nullptr };
};
