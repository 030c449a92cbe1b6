#include "support/WatchdogRunner.h"

#include "core/Workers.h"
#include "net/HttpWatch.h"

WatchdogRunner::WatchdogRunner()
    : m_workers(std::make_unique<Workers>(std::vector<JobKind> { JobKind::Background },
        std::vector<WatchdogClient*> { &HttpWatch::instance() }))
{
    m_workers->startRequestWatchdog();
}

WatchdogRunner::~WatchdogRunner() = default;
