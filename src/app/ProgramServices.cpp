#include "app/ProgramServices.h"

#include "core/Lifecycle.h"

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
    return services;
}
