#pragma once

#include "gfx/Size.h"

class Container;
class WindowPosBatch;

// Places a container's children. Owned by the container it is set on.
class LayoutManager
{
public:
    virtual ~LayoutManager() = default;
    // Moves the children (through the batch when one is given) for the width hint (0: the
    // container's own width).
    virtual void layoutContainer(WindowPosBatch*, Container&, int widthHint) = 0;
    // The size the children need; also recorded as the container's layout size.
    virtual void preferredLayoutSize(Container&, Size& out) = 0;
};
