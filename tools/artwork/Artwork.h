#pragma once

#include <QImage>
#include <QString>

#include <vector>

// One picture of the program, drawn at its normal size and again at twice that size. The
// program icon files come in fixed sizes and have no doubled picture.
struct Artwork
{
    QString name;
    QImage normal;
    QImage doubled;
    // For a strip of animation frames side by side: the width of one frame at 1x (0 otherwise).
    int frameWidth { 0 };
};

using ArtworkList = std::vector<Artwork>;
