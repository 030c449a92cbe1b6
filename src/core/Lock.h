#pragma once

#include <mutex>

// A re-entrant lock: the thread that holds it may take it again and releases it as many times.
// lock/unlock/try_lock make it usable with std::lock_guard and std::unique_lock.
class Lock
{
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void enter() { m_mutex.lock(); }
    void leave() { m_mutex.unlock(); }

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};
