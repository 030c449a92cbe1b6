#pragma once

#include "toolkit/Geometry.h"

#include <string_view>

// What the tip kinds mean: a bar zone, a tile's icon, its badge, an item.
enum class TipKind : int { Bar = 0, Icon = 1, Badge = 2, Item = 3 };

// The hover tip as the bars and tiles use it; the hover tip window implements it. Called on
// the user-interface thread.
class HoverTips
{
public:
    virtual ~HoverTips() = default;
    // Shows the title and body (may be empty) at the screen point.
    virtual void showTip(Point, std::string_view title, std::string_view body, TipKind) = 0;
    virtual void hideTip() = 0;
    // The kind of the tip shown now, or -1 when none shows.
    virtual int tipKind() const = 0;
    // Whether the tip shows exactly this title now.
    virtual bool showsTitle(std::string_view title) const = 0;
};
