#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// One HTTP request in flight as the watchdog and the transfer's callbacks see it. The
// timeout covers the wait for the response head and a multiple of it the whole transfer; the
// caller's abort flag, a cut by the watchdog and the process's closing flag end the request at
// any point.
class WatchedRequest
{
public:
    // A transfer, redirections and body included, ends after this many times the timeout: a
    // server that drips its body never stalls long enough for the timeout alone to end it.
    static constexpr uint32_t transferBoundFactor = 4;

    // abortFlag may be null; it must outlive the request.
    WatchedRequest(const std::atomic<bool>* abortFlag, uint32_t startTime, uint32_t timeout);

    // Whether the watchdog should cut the request now: aborted, the program closing, or still
    // waiting for its head after the timeout (whole seconds, as the watchdog's clock counts).
    bool mustCut(uint32_t now) const;
    // Whether the transfer must end; asked from the transfer's progress callback.
    bool mustEnd(uint32_t now) const;
    // Whether the request has run past transferBoundFactor times its timeout.
    bool pastTransferBound(uint32_t now) const;
    uint32_t transferBound() const { return transferBoundFactor * m_timeout; }

    // Marks the request cut and shuts its sockets down, so that a transfer blocked on them
    // wakes at once and its progress callback ends it. Called once, from the watchdog.
    void cut();
    bool isCut() const { return m_cut; }
    // The caller's abort flag is up or the program is closing.
    bool stoppedByCaller() const;

    void setHeadArrived(bool arrived) { m_headArrived = arrived; }
    bool headArrived() const { return m_headArrived; }

    // The transfer's sockets, tracked so that cut() can wake a blocked transfer.
    void addSocket(int socket);
    void removeSocket(int socket);

private:
    const std::atomic<bool>* m_abortFlag;
    uint32_t m_startTime;
    uint32_t m_timeout;
    std::atomic<bool> m_cut { false };
    std::atomic<bool> m_headArrived { false };
    std::mutex m_socketsMutex;
    std::vector<int> m_sockets;
};
