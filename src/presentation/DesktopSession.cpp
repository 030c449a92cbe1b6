/*
 * Builds the windows of one run and takes them down. The constructor makes the Qt toolkit and the
 * tile resources, and gives the resources' fonts to the desktop services and to a plain renderer.
 * It then creates the desktop and its main window, links the Application to the desktop, and
 * installs an application-wide filter that sends wheel turns to the desktop. The destructor
 * removes that filter before the members are destroyed. The collection's host and the collection
 * itself reach the desktop through the later calls.
 */
#include "presentation/DesktopSession.h"

#include "core/Application.h"
#include "docs/TeskCollection.h"
#include "presentation/DesktopCollectionHost.h"
#include "presentation/PlainTileRenderer.h"
#include "presentation/TileResources.h"
#include "toolkit/qt/QtToolkit.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

// Wheel turns over any of the program's windows go to the tile under the pointer, unless a
// modal dialog holds the input.
class WheelRouter final : public QObject
{
public:
    explicit WheelRouter(Desktop& desktop)
        : m_desktop(desktop)
    { }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // Events that are not wheel turns, and events aimed at objects that are not widgets,
        // return false so Qt delivers them as usual.
        if (event->type() != QEvent::Wheel || !target->isWidgetType())
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        int delta = wheel->angleDelta().y();
        // A turn with no vertical part, such as a purely horizontal scroll, goes on to the widget.
        if (delta == 0)
            return false;
        QPoint p = wheel->globalPosition().toPoint();
        // The mask keeps the low 16 bits, so a turn of -120 arrives as 65416. The last argument
        // tells the desktop whether a modal dialog is open, and the desktop's answer decides
        // whether Qt drops the event.
        return m_desktop.routeWheel(
            { p.x(), p.y() }, delta & 0xffff, QApplication::activeModalWidget() != nullptr);
    }

private:
    Desktop& m_desktop;
};

}

DesktopSession::DesktopSession(
    Dispatcher& dispatcher, Application& application, Point titleBarTopLeft, DesktopServices services)
    : m_toolkit(std::make_unique<QtToolkit>(dispatcher))
    , m_resources(std::make_unique<TileResources>())
{
    // The fonts must be set before the services are moved into the Desktop below.
    services.itemFont = &m_resources->normalFont();
    services.boldItemFont = &m_resources->boldFont();
    m_renderer = std::make_unique<PlainTileRenderer>(*m_resources);
    m_desktop = std::make_unique<Desktop>(*m_toolkit, application, std::move(services));
    m_desktop->setRenderer(m_renderer.get());
    m_desktop->createMainWindow(titleBarTopLeft);
    application.setWindows(m_desktop.get());
    m_desktop->applyAlwaysOnTop(application.alwaysOnTop());
    m_desktop->applyAlpha(application.alpha());
    // The router holds a reference to the desktop, so it is made only after the desktop exists.
    m_wheelRouter = std::make_unique<WheelRouter>(*m_desktop);
    qApp->installEventFilter(m_wheelRouter.get());
}

DesktopSession::~DesktopSession()
{
    // The filter is removed before m_wheelRouter is destroyed, so Qt never calls a deleted object.
    qApp->removeEventFilter(m_wheelRouter.get());
}

CollectionHost* DesktopSession::makeCollectionHost(Application& application)
{
    return new DesktopCollectionHost(application, *m_desktop);
}

void DesktopSession::collectionReady(TeskCollection& collection)
{
    m_desktop->setCollection(&collection);
}
