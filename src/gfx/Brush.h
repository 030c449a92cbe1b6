#pragma once

#include "gfx/Colour.h"

class DrawSurface;

// A solid brush of one colour. Like a pen, it leaves the surface it was last selected into
// with the null (hollow) brush when destroyed.
class Brush
{
public:
    explicit Brush(Colour colour)
        : m_colour(colour)
    { }
    ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    Colour colour() const { return m_colour; }

private:
    friend class DrawSurface;
    Colour m_colour;
    DrawSurface* m_surface { nullptr };
};
