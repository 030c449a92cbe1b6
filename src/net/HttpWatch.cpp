/*
 * Holds the requests in flight under one mutex, shared by the threads that watch and unwatch them
 * and the watchdog thread that ticks; tick follows the stored pointers, so a request must be
 * unwatched before it goes.
 */
#include "net/HttpWatch.h"

#include <algorithm>

#include "net/WatchedRequest.h"

void HttpWatch::watch(WatchedRequest& request)
{
    std::lock_guard guard(m_mutex);
    m_requests.push_back(&request);
    // Called under the lock, so that a watchdog detaching (and going) waits for the call.
    if (m_wake)
        m_wake();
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
        // Checking isCut first means each request is cut only once.
        if (!request->isCut() && request->mustCut(now))
            request->cut();
    }
}

bool HttpWatch::isIdle() const
{
    std::lock_guard guard(m_mutex);
    return m_requests.empty();
}

void HttpWatch::attachWaker(std::function<void()> wake)
{
    std::lock_guard guard(m_mutex);
    m_wake = std::move(wake);
}
