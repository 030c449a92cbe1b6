#include "app/DesktopSession.h"

#include "app/DesktopCollectionHost.h"
#include "core/Application.h"
#include "docs/TeskCollection.h"
#include "presentation/SkinRegistry.h"
#include "presentation/SkinnedTileRenderer.h"
#include "presentation/TeskTile.h"
#include "presentation/TileResources.h"
#include "toolkit/WheelRouter.h"
#include "toolkit/qt/QtToolkit.h"

#include <QApplication>

namespace {

// Wheel turns over any of the program's windows go to the tile under the pointer, unless a
// modal dialog holds the input.
class DesktopWheelRouter final : public WheelRouter
{
public:
    explicit DesktopWheelRouter(Desktop& desktop)
        : m_desktop(desktop)
    { }

    void routeWheel(int x, int y, int delta, Component*) override
    {
        m_desktop.routeWheel({ x, y }, delta & 0xffff, QApplication::activeModalWidget() != nullptr);
    }

private:
    Desktop& m_desktop;
};

}

DesktopSession::DesktopSession(Dispatcher& dispatcher, Application& application, SkinRegistry& skins,
    Point titleBarTopLeft, DesktopServices services)
    : m_dispatcher(dispatcher)
    , m_skins(skins)
    , m_toolkit(std::make_unique<QtToolkit>(dispatcher))
    , m_resources(std::make_unique<TileResources>())
{
    services.itemFont = &m_resources->normalFont();
    services.boldItemFont = &m_resources->boldFont();
    m_renderer = std::make_unique<SkinnedTileRenderer>(*m_resources, m_skins);
    m_desktop = std::make_unique<Desktop>(*m_toolkit, application, std::move(services));
    m_desktop->setRenderer(m_renderer.get());
    m_desktop->createMainWindow(titleBarTopLeft);
    application.setWindows(m_desktop.get());
    m_desktop->applyAlwaysOnTop(application.alwaysOnTop());
    m_desktop->applyAlpha(application.alpha());
    m_wheelRouter = std::make_unique<DesktopWheelRouter>(*m_desktop);
    m_toolkit->setWheelRouter(m_wheelRouter.get());
    m_skins.setListener(this);
}

DesktopSession::~DesktopSession()
{
    m_skins.setListener(nullptr);
    m_toolkit->setWheelRouter(nullptr);
}

CollectionHost* DesktopSession::makeCollectionHost(Application& application)
{
    return new DesktopCollectionHost(application, &m_dispatcher, *m_desktop);
}

void DesktopSession::collectionReady(TeskCollection& collection)
{
    m_desktop->setCollection(&collection);
}

void DesktopSession::skinChanged()
{
    for (TeskTile* tile : m_desktop->tiles())
        tile->repaint();
}

void DesktopSession::alertGlowChanged()
{
    skinChanged();
}
