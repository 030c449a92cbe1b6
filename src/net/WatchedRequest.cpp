#include "net/WatchedRequest.h"

#include <algorithm>
#include <sys/socket.h>

#include "core/Process.h"

WatchedRequest::WatchedRequest(const std::atomic<bool>* abortFlag, uint32_t startTime, uint32_t timeout)
    : m_abortFlag(abortFlag)
    , m_startTime(startTime)
    , m_timeout(timeout)
{ }

bool WatchedRequest::stoppedByCaller() const
{
    return (m_abortFlag && m_abortFlag->load()) || Process::closing;
}

bool WatchedRequest::mustCut(uint32_t now) const
{
    if (stoppedByCaller())
        return true;
    return (!m_headArrived && now > m_startTime + m_timeout) || pastTransferBound(now);
}

bool WatchedRequest::pastTransferBound(uint32_t now) const
{
    return now > m_startTime + transferBound();
}

bool WatchedRequest::mustEnd(uint32_t now) const
{
    return m_cut || mustCut(now);
}

void WatchedRequest::cut()
{
    m_cut = true;
    // Shutting a socket down (never closing it: its number belongs to the transfer) makes a
    // poll on it return at once. A socket still connecting may not wake; the progress
    // callback then ends the transfer within about a second.
    std::lock_guard guard(m_socketsMutex);
    for (int socket : m_sockets)
        ::shutdown(socket, SHUT_RDWR);
}

void WatchedRequest::addSocket(int socket)
{
    std::lock_guard guard(m_socketsMutex);
    m_sockets.push_back(socket);
    if (m_cut)
        ::shutdown(socket, SHUT_RDWR);
}

void WatchedRequest::removeSocket(int socket)
{
    std::lock_guard guard(m_socketsMutex);
    m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), socket), m_sockets.end());
}
