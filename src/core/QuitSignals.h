#pragma once

#include "core/UniqueFd.h"

#include <memory>

class Lifecycle;
class QSocketNotifier;

// SIGTERM and SIGINT (a logout, Ctrl+C in a terminal) run the quit sequence on the
// user-interface thread, so nothing is lost. The handler only writes a byte to a pipe; a second
// signal while quitting ends the process the default way.
class QuitSignals
{
public:
    explicit QuitSignals(Lifecycle&);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool isInstalled() const { return static_cast<bool>(m_notifier); }

private:
    void onSignal();

    Lifecycle& m_lifecycle;
    UniqueFd m_read;
    UniqueFd m_write;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
