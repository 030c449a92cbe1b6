/*
 * Start and quit steps that build the settings, download cache, image store, skins and collection
 * and store each one in ProgramServices as a raw pointer. Only the settings are ever deleted:
 * closeSettings takes them back and closes them. Later steps read what earlier ones stored:
 * openSkins reads the download cache and the settings, and openCollection reads the application
 * and the settings.
 */
#include "app/StartSteps.h"

#include "app/Application.h"
#include "app/ApplicationCollectionHost.h"
#include "app/ProgramServices.h"
#include "core/Lifecycle.h"
#include "core/Ticker.h"
#include "docs/TeskCollection.h"
#include "gfx/ImageStore.h"
#include "net/DownloadCache.h"
#include "prefs/Settings.h"
#include "presentation/HttpGrabTileFetcher.h"
#include "presentation/SkinLoader.h"
#include "presentation/SkinRegistry.h"
#include "script/TeskScriptRuntime.h"

#include <memory>

void openSettings(ProgramServices& services)
{
    const SettingsHolders holders { &services.browsers, &services.network, &services.refreshTimeLimit };
    // The settings stay owned through the services' atomic pointer until closeSettings deletes
    // them.
    Settings* settings = Settings::load(services.lifecycle.rootFolder(), holders).release();
    settings->setSavePool(services.lifecycle.jobPool());
    services.settings = settings;
}

void openDownloadCache(ProgramServices& services)
{
    services.downloadCache = DownloadCache::open(services.lifecycle.rootFolder() + "/cache/").release();
    // The pictures decoded from downloads and from the cache.
    services.images = new ImageStore();
}

void openSkins(ProgramServices& services)
{
    // A second call keeps the registry that already exists.
    if (services.skins)
        return;
    auto* fetcher = new HttpGrabTileFetcher(services.http, services.downloadCache);
    services.skins
        = new SkinRegistry(SkinLoader(services.lifecycle.rootFolder(), fetcher), services.settings);
    services.skins->start();
}

void openCollection(ProgramServices& services, std::function<CollectionHost*(Application&)> makeHost)
{
    Application* application = services.application;
    CollectionHost* host = nullptr;
    // Without an Application the collection gets a null host.
    if (application)
        host = makeHost
            ? makeHost(*application)
            : new ApplicationCollectionHost(*application, &services.dispatcher, services.browsers);
    Settings* settings = services.settings;
    auto* collection = new TeskCollection(host, services.lifecycle.rootFolder(), settings,
        TeskScriptRuntime::factory(services.scripts()), services.engine());
    services.collection = collection;
    if (application) {
        // These hooks capture the collection pointer, which lives until the process ends.
        application->hooks().stopAllRefreshes = [collection] { collection->cancelAll(); };
        application->hooks().refreshAll = [collection] { collection->refreshAll(); };
    }
    collection->load();
    // The tree is dropped only after the load, so it is still there while the collection loads.
    if (settings)
        settings->releaseTree();
}

void closeSettings(ProgramServices& services)
{
    Ticker* ticker = services.lifecycle.ticker();
    // The collection leaves the ticker before the settings go, so no tick can save into them.
    if (TeskCollection* collection = services.collection; ticker && collection)
        ticker->remove(collection);
    // After the exchange, any other thread reading services.settings sees null; the unique_ptr
    // deletes the settings once close has run.
    std::unique_ptr<Settings> settings(services.settings.exchange(nullptr));
    if (settings)
        settings->close();
}
