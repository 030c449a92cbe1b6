#pragma once

#include <QColor>

// The colours Nimbrel's own artwork shares: the purple of the built-in skin's tiles, the gold of
// its focus colours, the greys of the bars.
namespace Palette {

inline const QColor TileTop { 132, 119, 212 };
inline const QColor TileBottom { 94, 80, 176 };
inline const QColor TileHighlight { 184, 176, 236 };
inline const QColor TileShadow { 50, 42, 96 };
inline const QColor TileBand { 82, 68, 160 };
inline const QColor TileBandRidge { 118, 104, 200 };
inline const QColor TileHeadline { 232, 228, 255 };

inline const QColor SparkCore { 255, 255, 236 };
inline const QColor SparkGold { 255, 212, 40 };
inline const QColor SparkTip { 236, 146, 0 };

inline const QColor BarTop { 0xE0, 0xE0, 0xE0 };
inline const QColor BarBottom { 0xC4, 0xC4, 0xC4 };
inline const QColor BarStripe { 0xC8, 0xC8, 0xC8 };
inline const QColor Ink { 32, 32, 40 };
inline const QColor InkSoft { 92, 92, 104 };
inline const QColor Engraving { 255, 255, 255, 150 };

}
