#pragma once

#include "presentation/Desktop.h"

#include <memory>

class Application;
class CollectionHost;
class Dispatcher;
class PlainTileRenderer;
class QObject;
class QtToolkit;
class TeskCollection;
class TileResources;

// The windows of one run, built by the start sequence on the user-interface thread: the Qt
// toolkit, the tiles' shared resources and renderer, the desktop with its bars at the stored
// origin, and the routing of the mouse wheel to the tiles. Lives until the process ends.
class DesktopSession
{
public:
    // titleBarTopLeft: (screenx, screeny - 13) from the preferences, (50, 50) without any.
    DesktopSession(Dispatcher&, Application&, Point titleBarTopLeft, DesktopServices);
    ~DesktopSession();

    Desktop& desktop() { return *m_desktop; }
    // The collection's host: the Application's, with the desktop's tiles.
    CollectionHost* makeCollectionHost(Application&);
    void collectionReady(TeskCollection&);

private:
    std::unique_ptr<QtToolkit> m_toolkit;
    std::unique_ptr<TileResources> m_resources;
    std::unique_ptr<PlainTileRenderer> m_renderer;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<QObject> m_wheelRouter;
};
