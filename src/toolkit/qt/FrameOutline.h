#pragma once

#include <QRect>
#include <QWidget>

class QVariantAnimation;

// The minimize and restore animation: a two-pixel outline that moves from one rectangle to
// another in about a quarter of a second, then deletes itself. Shaped, so it needs no
// compositor; transparent for input and outside the window manager's care.
class FrameOutline final : public QWidget
{
public:
    // Starts at once; the widget deletes itself when the animation ends.
    static void play(const QRect& from, const QRect& to);

    static constexpr int DurationMs = 250;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    FrameOutline();
};
