#pragma once

#include <QImage>
#include <QPoint>

#include <vector>

// Nimbrel's emblem: three tiles of the built-in skin's purple in an L, the fourth place taken by
// a golden spark (the alert). It is the side bar's logo, the tray icon and the program icon.

// Size of the main spark relative to its place, for the tray's twinkle.
enum class SparkSize { Small, Medium, Large };

struct EmblemSparkle
{
    QPoint centre; // in pixels of the 16-pixel emblem; the doubled emblem doubles it
};

// The emblem on a square of `size` pixels (9, 16, 18, 32 and the icon sizes 48 and up). Small
// sizes are placed pixel by pixel, large ones drawn.
QImage drawEmblem(
    int size, SparkSize spark = SparkSize::Large, const std::vector<EmblemSparkle>& sparkles = {});

// Frame 0..11 of the tray icon at 16 pixels (scale 1) or 32 (scale 2): 0 and 10 the emblem,
// 1..9 the emblem twinkling with sparkles running around the tiles, 11 the emblem in grey.
QImage drawTrayFrame(int frame, int scale);
