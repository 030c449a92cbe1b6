/*
 * Completes the collection's host once the desktop exists. The refresh animation and tiles come
 * from the Desktop, tray and glow calls go to the TrayRelay, and everything else is delegated to
 * an ApplicationCollectionHost built from the same Application, dispatcher and browsers.
 */
#include "app/DesktopCollectionHost.h"

#include "app/TrayRelay.h"
#include "docs/TileView.h"
#include "presentation/Desktop.h"

// Only references to the desktop and the relay are kept, so both must outlive this host.
DesktopCollectionHost::DesktopCollectionHost(Application& application, Dispatcher* dispatcher,
    BrowserList& browsers, Desktop& desktop, TrayRelay& tray)
    : m_application(application, dispatcher, browsers)
    , m_desktop(desktop)
    , m_tray(tray)
{ }

void DesktopCollectionHost::setRefreshing(bool refreshing)
{
    m_desktop.setRefreshing(refreshing);
}

std::unique_ptr<TileView> DesktopCollectionHost::createTile(TeskDocument& document)
{
    return m_desktop.createTile(document);
}

void DesktopCollectionHost::setTrayBusy(bool busy)
{
    m_tray.setBusy(busy);
}

void DesktopCollectionHost::setTrayTooltip(std::string_view text)
{
    m_tray.setTooltip(text);
}

void DesktopCollectionHost::advanceTrayAnimation()
{
    m_tray.advanceAnimation();
}

void DesktopCollectionHost::resetTrayAnimation()
{
    m_tray.resetAnimation();
}

void DesktopCollectionHost::setGlowLevel(int level)
{
    m_tray.setGlowLevel(level);
}
