#include "app/DesktopCollectionHost.h"

#include "docs/TileView.h"
#include "presentation/Desktop.h"

DesktopCollectionHost::DesktopCollectionHost(
    Application& application, Dispatcher* dispatcher, Desktop& desktop)
    : m_application(application, dispatcher)
    , m_desktop(desktop)
{ }

void DesktopCollectionHost::setRefreshing(bool refreshing)
{
    m_desktop.setRefreshing(refreshing);
}

std::unique_ptr<TileView> DesktopCollectionHost::createTile(TeskDocument& document)
{
    return m_desktop.createTile(document);
}
