/*
 * Animates a frameless, always-on-top outline that ignores input, moving it between two
 * rectangles. play creates the widget and drives its geometry from a QVariantAnimation parented to
 * it. When the animation finishes the widget is closed, and WA_DeleteOnClose deletes it along with
 * the animation. The widget is filled entirely in the text colour and masked down to a ring.
 */
#include "toolkit/qt/FrameOutline.h"

#include <QPainter>
#include <QRegion>
#include <QVariantAnimation>

FrameOutline::FrameOutline()
    : QWidget(nullptr,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
}

void FrameOutline::play(const QRect& from, const QRect& to)
{
    auto* outline = new FrameOutline;
    outline->setGeometry(from);
    auto* animation = new QVariantAnimation(outline);
    animation->setDuration(DurationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QObject::connect(animation, &QVariantAnimation::valueChanged, outline,
        [outline](const QVariant& value) { outline->setGeometry(value.toRect()); });
    QObject::connect(animation, &QVariantAnimation::finished, outline, [outline] { outline->close(); });
    outline->show();
    animation->start();
}

void FrameOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
}

void FrameOutline::resizeEvent(QResizeEvent*)
{
    QRegion outer(rect());
    // The mask keeps only a 2-pixel ring: in a 100x40 window the inner 96x36 becomes a hole.
    setMask(outer.subtracted(QRegion(rect().adjusted(2, 2, -2, -2))));
}
