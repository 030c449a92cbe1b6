/*
 * Builds the run's Application and gathers the lifecycle's pointers and the run's services into
 * the bundles the documents and the scripts take.
 */
#include "app/ProgramServices.h"

#include "app/Application.h"
#include "core/Lifecycle.h"
#include "gfx/ImageStore.h"

std::unique_ptr<ApplicationControl> ProgramServices::makeApplication()
{
    // The pointer is kept before ownership passes to the lifecycle, which keeps the Application
    // alive.
    auto built = std::make_unique<Application>();
    application = built.get();
    return built;
}

EngineServices ProgramServices::engine() const
{
    EngineServices services;
    services.jobPool = lifecycle.jobPool();
    services.ticker = lifecycle.ticker();
    services.requestWatchdog = lifecycle.requestWatchdog();
    // The cache and the images are still null until their start step has run, and go into the
    // bundle that way.
    services.downloadCache = downloadCache;
    services.images = images;
    services.browsers = &browsers;
    services.http = &http;
    return services;
}

ScriptServices ProgramServices::scripts()
{
    ScriptServices services;
    services.engine = &scriptEngine;
    services.console = &console;
    services.refreshWatcher = &refreshWatcher;
    services.messages = lifecycle.messages();
    return services;
}
