#pragma once

#include <QWidget>

class Canvas;

// The borderless tool window of a canvas: paints through the canvas's painter and reports
// mouse input, moves and close requests to it. Forgets the canvas before it goes.
class CanvasWidget final : public QWidget
{
public:
    explicit CanvasWidget(Canvas&);

    void forgetCanvas() { m_canvas = nullptr; }
    // Inside the window's paint: a repaint asked now can only be queued.
    bool isPainting() const { return m_painting; }
    // Paints the area now and puts it straight on the X11 window; false (nothing shown) when
    // that cannot be done here, and the caller repaints as usual.
    bool presentNow(const QRect& area);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    // Reports a mouse event to the canvas's listener; whether it handled it.
    bool report(int code, QMouseEvent*);

    Canvas* m_canvas;
    bool m_painting { false };
    // The window's depth when it takes the backing store's pixels as they are; 0 until asked,
    // -1 when it does not.
    int m_directDepth { 0 };
};
