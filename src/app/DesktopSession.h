#pragma once

#include "presentation/Desktop.h"
#include "presentation/SkinRegistryListener.h"

#include <memory>

class Application;
class CollectionHost;
class Dispatcher;
class QtToolkit;
class SkinRegistry;
class SkinnedTileRenderer;
class TeskCollection;
class TileResources;
class WheelRouter;

// The windows of one run, built by the start sequence on the user-interface thread: the Qt
// toolkit, the tiles' shared resources and their skinned renderer, the desktop with its bars
// at the stored origin, and the routing of the mouse wheel to the tiles. Lives until the
// process ends.
class DesktopSession final : public SkinRegistryListener
{
public:
    // titleBarTopLeft: (screenx, screeny - 13) from the preferences, (50, 50) without any.
    // The skins must outlive the session.
    DesktopSession(Dispatcher&, Application&, SkinRegistry&, Point titleBarTopLeft, DesktopServices);
    ~DesktopSession() override;

    Desktop& desktop() { return *m_desktop; }
    // The collection's host: the Application's, with the desktop's tiles.
    CollectionHost* makeCollectionHost(Application&);
    void collectionReady(TeskCollection&);

    // SkinRegistryListener.
    void skinChanged() override;
    void alertGlowChanged() override;

private:
    Dispatcher& m_dispatcher;
    SkinRegistry& m_skins;
    std::unique_ptr<QtToolkit> m_toolkit;
    std::unique_ptr<TileResources> m_resources;
    std::unique_ptr<SkinnedTileRenderer> m_renderer;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<WheelRouter> m_wheelRouter;
};
