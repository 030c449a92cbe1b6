#pragma once

#include "docs/CollectionHost.h"
#include "docs/TileView.h"

#include <functional>

class Application;
class BrowserList;
class Dispatcher;

// The collection's host in the program: the Application's on-line state, always-on-top and
// alpha, its window operations handed to the user-interface thread, and links opened through
// the browser list. The tiles, the tray icon and the preferences window's list join when the
// presentation provides them; until then the Tesks run without them.
class ApplicationCollectionHost final : public CollectionHost
{
public:
    // The dispatcher (null: none, the calls run where they come) takes the window operations to
    // the user-interface thread; links open with the browsers, which must outlive the host.
    ApplicationCollectionHost(Application&, Dispatcher*, BrowserList& browsers);

    bool isOnline() const override;
    void setOnline(bool) override;
    bool alwaysOnTop() const override;
    uint8_t alpha() const override;
    void restoreIfMinimised() override;
    void bringToFront() override;
    void layoutMainWindow() override { }
    void setRefreshing(bool) override { }
    void openLink(std::string_view) override;
    std::unique_ptr<TileView> createTile(TeskDocument&) override { return nullptr; }
    void setTrayBusy(bool) override { }
    void setTrayTooltip(std::string_view) override { }
    void advanceTrayAnimation() override { }
    void resetTrayAnimation() override { }
    void setGlowLevel(int) override { }
    void teskRowAdded(int, std::string_view, bool) override { }
    void teskRowRemoved(int) override { }

private:
    Application& m_application;
    Dispatcher* m_dispatcher;
    BrowserList& m_browsers;
};
