#include "app/StartSteps.h"

#include "app/ApplicationCollectionHost.h"
#include "core/Application.h"
#include "core/Process.h"
#include "docs/TeskCollection.h"
#include "prefs/Settings.h"
#include "presentation/HttpGrabTileFetcher.h"
#include "presentation/SkinLoader.h"
#include "presentation/SkinRegistry.h"
#include "script/TeskScriptRuntime.h"

void openCollectionForProcess(std::function<CollectionHost*(Application&)> makeHost)
{
    Application* application = Process::application;
    CollectionHost* host = nullptr;
    if (application)
        host = makeHost ? makeHost(*application) : new ApplicationCollectionHost(*application);
    Settings* settings = Process::settings;
    auto* collection
        = new TeskCollection(host, Process::rootFolder(), settings, TeskScriptRuntime::factory());
    Process::collection = collection;
    if (application) {
        application->hooks().stopAllRefreshes = [collection] { collection->cancelAll(); };
        application->hooks().refreshAll = [collection] { collection->refreshAll(); };
    }
    collection->load();
    if (settings)
        settings->releaseTree();
}

SkinRegistry& openSkinsForProcess()
{
    static HttpGrabTileFetcher fetcher;
    static SkinRegistry* skins = nullptr;
    if (!skins) {
        skins = new SkinRegistry(SkinLoader(Process::rootFolder(), &fetcher), Process::settings);
        skins->start();
    }
    return *skins;
}
