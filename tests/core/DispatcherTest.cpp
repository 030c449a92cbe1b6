/*
 * Checks that a Dispatcher hands callbacks to the Qt event loop of the thread running the test.
 * Posted callbacks run there in posting order. A send blocks its caller until the callback has run
 * or the loop has ended. An exception escaping a callback ends the loop with exitCodeForException.
 * Each test gets a fresh QCoreApplication and Dispatcher from the fixture and runs the loop
 * through runLoopWithReaper, so a loop that never ends fails after 30 s instead of hanging.
 */
#include "core/Dispatcher.h"
#include "core/Lifecycle.h"

#include "CoreTestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class DispatcherTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so argc and argv exist before the QCoreApplication
    // that takes them and outlive it, as Qt keeps a reference to argc; the ten chars hold the nine
    // letters and the terminator.
    int m_argc { 1 };
    char m_name[10] = "core_test";
    char* m_argv[2] = { m_name, nullptr };
    QCoreApplication m_application { m_argc, m_argv };
    Dispatcher m_dispatcher;
};

}

TEST_F(DispatcherTest, PostedCallbacksRunInOrderOnTheUserInterfaceThread)
{
    std::vector<int> order;
    std::vector<bool> onUiThread;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            m_dispatcher.post([&, i] {
                order.push_back(i);
                onUiThread.push_back(m_dispatcher.isUserInterfaceThread());
            });
        m_dispatcher.postEndLoop(0);
    });
    EXPECT_EQ(runLoopWithReaper(), 0);
    worker.join();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_TRUE(onUiThread[i]);
    }
}

TEST_F(DispatcherTest, ABlockingSendWaitsForTheCallbackAndRunsDirectlyOnTheUserInterfaceThread)
{
    bool ranDirectly = false;
    // Sent from the test's own thread with no loop running, the callback can only have run inline.
    EXPECT_TRUE(m_dispatcher.send([&] { ranDirectly = true; }));
    EXPECT_TRUE(ranDirectly);

    std::atomic<int> value { 0 };
    bool sent = false;
    bool seenAfterSend = false;
    std::thread worker([&] {
        sent = m_dispatcher.send([&] { value = 42; });
        seenAfterSend = value == 42;
        m_dispatcher.postEndLoop(0);
    });
    EXPECT_EQ(runLoopWithReaper(), 0);
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(seenAfterSend);
}

TEST_F(DispatcherTest, SendsAfterTheLoopEndedAnswerFalseInsteadOfHanging)
{
    m_dispatcher.postEndLoop(0);
    EXPECT_EQ(runLoopWithReaper(), 0);
    EXPECT_TRUE(m_dispatcher.isClosed());
    bool sent = true;
    bool ran = false;
    std::thread worker([&] { sent = m_dispatcher.send([&] { ran = true; }); });
    worker.join();
    EXPECT_FALSE(sent);
    EXPECT_FALSE(ran);
}

TEST_F(DispatcherTest, ASendWaitingWhenTheLoopEndsIsReleased)
{
    std::atomic<bool> sendResult { true };
    std::thread worker;
    // The end of the loop is queued before the send's callback, which therefore never runs.
    m_dispatcher.post([&] {
        // The end is queued while this callback runs, so it lies ahead of anything the worker
        // queues after it.
        m_dispatcher.postEndLoop(0);
        worker = std::thread([&] { sendResult = m_dispatcher.send([] {}); });
        // Let the worker queue its callback behind the end of the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    EXPECT_EQ(runLoopWithReaper(), 0);
    worker.join();
    EXPECT_FALSE(sendResult);
}

TEST_F(DispatcherTest, AnExceptionEscapingACallbackEndsTheLoopWithExitCodeSeven)
{
    bool laterRan = false;
    m_dispatcher.post([] { throw std::runtime_error("boom"); });
    m_dispatcher.post([&] { laterRan = true; });
    EXPECT_EQ(runLoopWithReaper(), exitCodeForException);
    EXPECT_FALSE(laterRan);
}
