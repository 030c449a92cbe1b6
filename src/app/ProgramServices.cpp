#include "app/ProgramServices.h"

#include "core/Lifecycle.h"
#include "gfx/ImageStore.h"

Application* ProgramServices::application() const
{
    return lifecycle.application();
}

EngineServices ProgramServices::engine() const
{
    EngineServices services;
    services.jobPool = lifecycle.jobPool();
    services.ticker = lifecycle.ticker();
    services.requestWatchdog = lifecycle.requestWatchdog();
    services.downloadCache = downloadCache;
    services.images = images;
    return services;
}
