#pragma once

#include "app/ApplicationCollectionHost.h"

class Desktop;
class TrayRelay;

// The collection's host once the windows exist: the Application's host, with the tiles, the
// main window's layout and refresh animation from the desktop, and the tray icon and the alert
// glow through the relay (the calls come on the ticker and folder watch's threads).
class DesktopCollectionHost final : public CollectionHost
{
public:
    DesktopCollectionHost(Application&, Dispatcher*, BrowserList&, Desktop&, TrayRelay&);

    bool isOnline() const override { return m_application.isOnline(); }
    void setOnline(bool online) override { m_application.setOnline(online); }
    bool alwaysOnTop() const override { return m_application.alwaysOnTop(); }
    uint8_t alpha() const override { return m_application.alpha(); }
    void restoreIfMinimised() override { m_application.restoreIfMinimised(); }
    void bringToFront() override { m_application.bringToFront(); }
    void layoutMainWindow() override { }
    void setRefreshing(bool) override;
    void openLink(std::string_view link) override { m_application.openLink(link); }
    std::unique_ptr<TileView> createTile(TeskDocument&) override;
    void setTrayBusy(bool busy) override;
    void setTrayTooltip(std::string_view text) override;
    void advanceTrayAnimation() override;
    void resetTrayAnimation() override;
    void setGlowLevel(int level) override;
    void teskRowAdded(int index, std::string_view title, bool shown) override
    {
        m_application.teskRowAdded(index, title, shown);
    }
    void teskRowRemoved(int index) override { m_application.teskRowRemoved(index); }

private:
    ApplicationCollectionHost m_application;
    Desktop& m_desktop;
    TrayRelay& m_tray;
};
