#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Hands work to the user-interface thread (the Qt main thread), where every window lives.
// Worker threads post callbacks; nothing on the user-interface thread waits for a worker.
// Created on the user-interface thread by the entry point.
class Dispatcher final
{
public:
    Dispatcher();
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    bool isUserInterfaceThread() const { return std::this_thread::get_id() == m_threadId; }

    // Runs the callback on the user-interface thread later, in posting order. Dropped once the
    // loop has ended.
    void post(std::function<void()> callback);
    // Runs the callback on the user-interface thread and waits for it; runs it directly when
    // called there. False when it could not run because the loop has ended.
    bool send(std::function<void()> callback);

    // Ends the message loop with the exit code.
    void postEndLoop(int exitCode = 0);

    // Whether the loop has been told to end; later posts are dropped.
    bool isClosed() const { return m_closed; }

private:
    // The Qt object whose event queue carries the callbacks; lives on the user-interface thread.
    struct Receiver;

    void runGuarded(const std::function<void()>& callback);
    void closeForGood();

    std::unique_ptr<Receiver> m_receiver;
    std::thread::id m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_sendDone;
    std::atomic<bool> m_closed { false };
};

enum class Handover {
    Post, // the caller goes on at once
    Wait, // the caller waits until the work has run
};

// The one way to run work on the user-interface thread: at once when called there, or without a
// dispatcher (a test, the runner: there is no loop to hand it to); else posted to the
// dispatcher, or sent and waited for.
void runOnUserInterfaceThread(Dispatcher*, std::function<void()> work, Handover = Handover::Post);
