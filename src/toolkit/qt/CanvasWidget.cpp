#include "toolkit/qt/CanvasWidget.h"

#include "gfx/DrawSurface.h"
#include "toolkit/Canvas.h"
#include "toolkit/EventListener.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WheelRouter.h"
#include "toolkit/qt/X11DirectImage.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The button state of a mouse event as the listeners read it.
long buttonState(const QMouseEvent* event)
{
    long state = 0;
    if (event->buttons() & Qt::LeftButton)
        state |= LeftButtonDown;
    if (event->buttons() & Qt::RightButton)
        state |= RightButtonDown;
    return state;
}

}

CanvasWidget::CanvasWidget(Canvas& canvas)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    , m_canvas(&canvas)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void CanvasWidget::paintEvent(QPaintEvent* event)
{
    if (!m_canvas || !m_canvas->painter())
        return;
    m_painting = true;
    QPainter painter(this);
    DrawSurface surface(painter);
    // Qt shows only the event's region of this paint: the painter may skip the rest.
    const QRect area = event->rect();
    surface.setPaintArea(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    m_canvas->paintWindow(surface, width(), height());
    m_painting = false;
}

// Qt's own repaint uploads the area to the window's server-side copy, then copies that to the
// window: two writes to the X server and their switches to it, for each repaint an autoscroll
// makes many times a second. Here the backing store is painted as Qt would, and its rows go
// straight to the window in one request. The store still counts the area as not uploaded, so
// a later repaint or expose of Qt's uploads it before copying from the server-side copy.
bool CanvasWidget::presentNow(const QRect& area)
{
    if (!m_canvas || !m_canvas->painter() || m_painting || m_directDepth < 0 || !isVisible())
        return false;
    QWindow* window = windowHandle();
    QBackingStore* store = backingStore();
    // Until Qt has painted the window at its size, the store may hold no picture of it.
    if (!window || !window->isExposed() || !store || store->size() != size())
        return false;
    if (m_directDepth == 0)
        m_directDepth
            = X11DirectImage::depthTakingImagesAsTheyAre(static_cast<uint32_t>(winId())).value_or(-1);
    if (m_directDepth < 0)
        return false;
    const QRect clipped = area & rect();
    if (clipped.isEmpty())
        return true;

    store->beginPaint(clipped);
    QPaintDevice* device = store->paintDevice();
    auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool direct = image
        && (image->format() == QImage::Format_RGB32
            || image->format() == QImage::Format_ARGB32_Premultiplied);
    if (direct) {
        m_painting = true;
        QPainter painter(image);
        painter.setClipRect(clipped);
        {
            DrawSurface surface(painter);
            surface.setPaintArea(clipped.left(), clipped.top(), clipped.left() + clipped.width(),
                clipped.top() + clipped.height());
            m_canvas->paintWindow(surface, width(), height());
        }
        painter.end();
        m_painting = false;
    }
    store->endPaint();
    if (!direct) {
        m_directDepth = -1;
        return false;
    }
    // Whole rows, in device pixels.
    const qreal ratio = image->devicePixelRatio();
    const int top = std::clamp(int(std::floor(clipped.top() * ratio)), 0, image->height());
    const int bottom
        = std::clamp(int(std::ceil((clipped.top() + clipped.height()) * ratio)), top, image->height());
    return X11DirectImage::putRows(static_cast<uint32_t>(winId()), static_cast<uint8_t>(m_directDepth),
        image->constScanLine(top), image->width(), static_cast<int>(image->bytesPerLine()), top,
        bottom - top);
}

bool CanvasWidget::report(int code, QMouseEvent* event)
{
    if (!m_canvas || !m_canvas->listener())
        return false;
    // Measured from where the program last placed the window, not from where the server had it
    // when the event came: during a drag the two differ by the moves still in flight, and a
    // position taken from the server's would add that difference to every next move.
    QPoint global = event->globalPosition().toPoint();
    Rect bounds = m_canvas->bounds();
    QPoint p(global.x() - bounds.left, global.y() - bounds.top);
    return m_canvas->listener()->onEvent(
        *m_canvas, static_cast<EventCode>(code), buttonState(event), packPoint(p.x(), p.y()));
}

void CanvasWidget::mousePressEvent(QMouseEvent* event)
{
    // Qt keeps the pointer grabbed for this window until the button is released.
    bool handled = event->button() == Qt::LeftButton && report(static_cast<int>(EventCode::LeftDown), event);
    event->setAccepted(handled);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    bool handled = false;
    if (event->button() == Qt::LeftButton)
        handled = report(static_cast<int>(EventCode::LeftUp), event);
    else if (event->button() == Qt::RightButton)
        handled = report(static_cast<int>(EventCode::RightUp), event);
    event->setAccepted(handled);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->setAccepted(report(static_cast<int>(EventCode::MouseMove), event));
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A canvas reports no double clicks; the second press still counts as a press.
    mousePressEvent(event);
}

void CanvasWidget::moveEvent(QMoveEvent*)
{
    if (m_canvas) {
        Rect old = m_canvas->bounds();
        m_canvas->setBoundsFromWindow(old.movedTo(x(), y()));
    }
}

void CanvasWidget::wheelEvent(QWheelEvent* event)
{
    WheelRouter* router = m_canvas ? m_canvas->toolkit().wheelRouter() : nullptr;
    int delta = event->angleDelta().y();
    if (!router || delta == 0) {
        event->ignore();
        return;
    }
    QPoint at = event->globalPosition().toPoint();
    router->routeWheel(at.x(), at.y(), delta, m_canvas);
    event->accept();
}

void CanvasWidget::closeEvent(QCloseEvent* event)
{
    bool allow = true;
    if (m_canvas)
        m_canvas->handleEvent(
            EventKind::Peer, static_cast<int>(EventCode::CloseQuery), reinterpret_cast<long>(&allow), 0);
    event->setAccepted(allow);
}
