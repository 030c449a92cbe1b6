/*
 * Carries callbacks to the user-interface thread as Qt queued invocations on a private QObject
 * made there. post queues a copy and returns. send queues a pointer to the caller's callback and
 * blocks on m_sendDone. It wakes when the callback has run, or when the dispatcher closed before
 * the callback started; a PendingSend shared by both sides records which. closeForGood sets
 * m_closed, and callbacks still in the queue then do nothing.
 */
#include "core/Dispatcher.h"

#include "core/Lifecycle.h"

#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// The state a blocking send shares with its queued callback.
struct PendingSend
{
    // Set under the mutex by the queued callback as it begins; after that, the sender waits out
    // the run even past a close.
    bool started { false };
    bool done { false };
    // Set by a sender that gave up, so a callback still queued returns without touching the
    // sender's function.
    bool abandoned { false };
};

}

struct Dispatcher::Receiver : QObject
{
};

// The constructing thread becomes the user-interface thread that isUserInterfaceThread compares
// against.
Dispatcher::Dispatcher()
    : m_receiver(std::make_unique<Receiver>())
    , m_threadId(std::this_thread::get_id())
{ }

Dispatcher::~Dispatcher()
{
    closeForGood();
}

void Dispatcher::runGuarded(const std::function<void()>& callback)
{
    // The program's own logic throws nothing; an exception that still escapes ends the loop
    // with exit code 7, as one escaping the loop itself would.
    try {
        callback();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Nimbrel: unexpected error: %s\n", error.what());
        closeForGood();
        QCoreApplication::exit(exitCodeForException);
    } catch (...) {
        std::fputs("Nimbrel: unexpected error\n", stderr);
        closeForGood();
        QCoreApplication::exit(exitCodeForException);
    }
}

void Dispatcher::post(std::function<void()> callback)
{
    if (!callback || m_closed)
        return;
    QMetaObject::invokeMethod(
        m_receiver.get(),
        [this, callback = std::move(callback)] {
            // Checked again when the callback runs, because closing may happen between queueing
            // and running.
            if (!m_closed)
                runGuarded(callback);
        },
        Qt::QueuedConnection);
}

bool Dispatcher::send(std::function<void()> callback)
{
    if (!callback)
        return false;
    // On the user-interface thread the callback runs at once; queueing it and waiting would block
    // the thread that has to run it.
    if (isUserInterfaceThread()) {
        runGuarded(callback);
        return true;
    }
    auto pending = std::make_shared<PendingSend>();
    {
        std::lock_guard guard(m_mutex);
        if (m_closed)
            return false;
    }
    // The callback is referenced, not copied: the sender waits until it has run or was abandoned.
    const std::function<void()>* target = &callback;
    QMetaObject::invokeMethod(
        m_receiver.get(),
        [this, pending, target] {
            {
                std::lock_guard guard(m_mutex);
                if (pending->abandoned || m_closed)
                    return;
                pending->started = true;
            }
            runGuarded(*target);
            std::lock_guard guard(m_mutex);
            pending->done = true;
            m_sendDone.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(m_mutex);
    // The wait ends when the callback has finished, or on a close that came before the callback
    // started. A started callback keeps the sender waiting, because it uses the sender's callback
    // through target.
    m_sendDone.wait(guard, [&] { return pending->done || (m_closed && !pending->started); });
    if (!pending->done)
        pending->abandoned = true;
    return pending->done;
}

void Dispatcher::closeForGood()
{
    std::lock_guard guard(m_mutex);
    m_closed = true;
    m_sendDone.notify_all();
}

void Dispatcher::postEndLoop(int exitCode)
{
    post([this, exitCode] {
        closeForGood();
        QCoreApplication::exit(exitCode);
    });
}

void runOnUserInterfaceThread(Dispatcher* dispatcher, std::function<void()> work, Handover handover)
{
    if (!work)
        return;
    // Without a dispatcher the work runs on the calling thread, whatever thread that is.
    if (!dispatcher || dispatcher->isUserInterfaceThread())
        work();
    else if (handover == Handover::Wait)
        dispatcher->send(std::move(work));
    else
        dispatcher->post(std::move(work));
}
