#include "net/HttpWatch.h"

#include <algorithm>

#include "core/Process.h"
#include "net/WatchedRequest.h"

HttpWatch& HttpWatch::instance()
{
    static HttpWatch watch;
    return watch;
}

void HttpWatch::watch(WatchedRequest& request)
{
    // Joining the process's watchdog happens outside m_mutex: the watchdog holds its client
    // list while it calls tick, and tick takes m_mutex. Leaving and joining again keeps this
    // client listed exactly once, whichever watchdog the process has now.
    if (RequestWatchdog* watchdog = Process::requestWatchdog.load()) {
        watchdog->remove(this);
        watchdog->add(this);
    }
    std::lock_guard guard(m_mutex);
    m_requests.push_back(&request);
}

void HttpWatch::unwatch(WatchedRequest& request)
{
    std::lock_guard guard(m_mutex);
    m_requests.erase(std::remove(m_requests.begin(), m_requests.end(), &request), m_requests.end());
}

void HttpWatch::tick(uint32_t now)
{
    std::lock_guard guard(m_mutex);
    for (WatchedRequest* request : m_requests) {
        if (!request->isCut() && request->mustCut(now))
            request->cut();
    }
}
