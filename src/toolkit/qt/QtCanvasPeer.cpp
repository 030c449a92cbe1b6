/*
 * Gives a canvas its native window as a CanvasWidget, and acts on that widget only on the
 * user-interface thread that QtPeer::handle hops to. CreateWindow builds the widget from the
 * attached Canvas and replaces any earlier one. Without a widget, every command except
 * CreateWindow and IsFullyVisible succeeds and does nothing. The X11 window id sits in an atomic,
 * so nativeWindow and hasWindow need no hop. Stacking, visibility and opacity go to the X server
 * through X11Windows, and fall back to Qt without it.
 */
#include "toolkit/qt/QtCanvasPeer.h"

#include "toolkit/Canvas.h"
#include "toolkit/CursorShape.h"
#include "toolkit/qt/CanvasWidget.h"
#include "toolkit/qt/QtCursors.h"
#include "toolkit/qt/X11Windows.h"

#include <QWindow>

QtCanvasPeer::QtCanvasPeer(Toolkit& toolkit)
    : QtPeer(PeerKind::Canvas, toolkit)
{ }

QtCanvasPeer::~QtCanvasPeer()
{
    // Cleared first, so that createWindow and SetEnabled find no canvas while the peer is torn
    // down.
    m_component = nullptr;
    if (!onUserInterfaceThread([this] { destroyWindow(); })) {
        // The loop has ended: a widget must not be deleted on another thread, and the
        // process is about to end anyway.
        if (m_widget)
            m_widget->forgetCanvas();
        (void)m_widget.release();
    }
}

uint64_t QtCanvasPeer::nativeWindow() const
{
    return m_window;
}

bool QtCanvasPeer::hasWindow() const
{
    return m_window != 0;
}

// Unhooks the widget from its canvas before deleting it, and the handle returns to 0 so that
// hasWindow answers false.
void QtCanvasPeer::destroyWindow()
{
    if (m_widget)
        m_widget->forgetCanvas();
    m_widget.reset();
    m_window = 0;
}

void QtCanvasPeer::createWindow()
{
    destroyWindow();
    auto* canvas = static_cast<Canvas*>(m_component);
    if (!canvas)
        return;
    m_widget = std::make_unique<CanvasWidget>(*canvas);
    Rect b = canvas->bounds();
    // A 0-by-0 canvas still gets a 1-by-1 window.
    m_widget->setGeometry(b.left, b.top, std::max(b.width(), 1), std::max(b.height(), 1));
    if (canvas->isTopmost())
        m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // winId makes Qt create the native window now, so applyAlpha has an id to write the opacity
    // onto.
    m_window = m_widget->winId();
    applyAlpha(canvas->alpha());
    m_widget->setEnabled(!canvas->isDisabled());
}

// One short case per peer command: kept as one switch, it reads as the table of what a window
// does for each, which splitting it would hide.
bool QtCanvasPeer::handleHere(PeerCommand command, const PeerArgs& args)
{
    if (command == PeerCommand::CreateWindow) {
        createWindow();
        return m_widget != nullptr;
    }
    // False without a widget, while the window is hidden, or when any of its corners lies under
    // another top-level window.
    if (command == PeerCommand::IsFullyVisible)
        return m_widget && m_widget->isVisible()
            && X11Windows::isFullyVisible(static_cast<uint32_t>(m_window));
    if (!m_widget)
        return command != PeerCommand::PreferredSize || !args.size ? true : (*args.size = {}, true);
    switch (command) {
    case PeerCommand::Show:
        m_widget->setVisible(args.flag);
        return true;
    case PeerCommand::SetBounds: {
        QRect g = m_widget->geometry();
        // A width or height of 0 or less keeps the current one: a width of 0 on a 300-by-200
        // widget still gives 300.
        int width = args.rect.width() > 0 ? args.rect.width() : g.width();
        int height = args.rect.height() > 0 ? args.rect.height() : g.height();
        m_widget->setGeometry(args.rect.left, args.rect.top, width, height);
        return true;
    }
    case PeerCommand::Move:
        m_widget->move(args.rect.left, args.rect.top);
        return true;
    case PeerCommand::Resize:
        m_widget->resize(std::max(args.rect.width(), 1), std::max(args.rect.height(), 1));
        return true;
    case PeerCommand::SetEnabled:
        if (m_component)
            m_widget->setEnabled(!m_component->isDisabled());
        return true;
    case PeerCommand::Focus:
        m_widget->activateWindow();
        m_widget->setFocus(Qt::OtherFocusReason);
        return true;
    case PeerCommand::Invalidate:
        // Value 1 asks for the area at once, through presentNow or else a synchronous repaint;
        // while the widget is mid-paint, that request is only scheduled like any other area.
        if (args.rect.isEmpty())
            m_widget->update();
        else if (args.value == 1 && !m_widget->isPainting()) {
            QRect area(args.rect.left, args.rect.top, args.rect.width(), args.rect.height());
            if (!m_widget->presentNow(area))
                m_widget->repaint(area);
        } else
            m_widget->update(args.rect.left, args.rect.top, args.rect.width(), args.rect.height());
        return true;
    case PeerCommand::PreferredSize:
        if (args.size)
            *args.size = { m_widget->width(), m_widget->height() };
        return true;
    case PeerCommand::SetCursor:
        m_widget->setCursor(cursorFor(static_cast<CursorShape>(args.value)));
        return true;
    case PeerCommand::SetZOrder:
        return placeZOrder(args);
    case PeerCommand::SetTopmost:
        applyTopmost(args.flag);
        return true;
    case PeerCommand::SetAlpha:
        applyAlpha(args.value);
        return true;
    case PeerCommand::Close:
        m_widget->close();
        return true;
    default:
        return true;
    }
}

bool QtCanvasPeer::placeZOrder(const PeerArgs& args)
{
    // There is no sibling when the other peer has no window yet (handle 0).
    std::optional<uint32_t> sibling;
    if (args.other && args.other->nativeHandle())
        sibling = static_cast<uint32_t>(args.other->nativeHandle());
    if (!X11Windows::isAvailable()) {
        // Without X11 only Qt's own raising and lowering remain.
        if (args.flag) {
            m_widget->raise();
            m_widget->activateWindow();
        } else {
            m_widget->lower();
        }
        return true;
    }
    // Raising activates the window first, then puts it just below the sibling or, without one,
    // above all windows; lowering puts it below the sibling, or at the bottom without one.
    if (args.flag) {
        m_widget->activateWindow();
        return sibling ? X11Windows::restackBelow(static_cast<uint32_t>(m_window), sibling)
                       : X11Windows::restackAbove(static_cast<uint32_t>(m_window), std::nullopt);
    }
    return X11Windows::restackBelow(static_cast<uint32_t>(m_window), sibling);
}

void QtCanvasPeer::applyTopmost(bool on)
{
    // Through the window handle: QWidget::setWindowFlags would hide and re-create the window.
    if (QWindow* window = m_widget->windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

// The Qt fallback maps 255 and above to 1.0, and maps 128, for example, to about 0.5.
void QtCanvasPeer::applyAlpha(int alpha)
{
    // On X11 the property is written directly, so that full opacity removes it as it should.
    if (!X11Windows::setOpacity(static_cast<uint32_t>(m_window), alpha))
        m_widget->setWindowOpacity(alpha > 254 ? 1.0 : alpha / 255.0);
}
