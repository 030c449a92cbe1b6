/*
 * Exercises ImageDownloadJob, which fetches an image address through the HttpClient with the
 * DownloadCache in front of it. It hands the bytes, its slot number and its purpose to an
 * ImageDownloadListener. Jobs are either posted to a JobPool with one download thread or run
 * directly on the test thread. The recording listener stores its last call under a mutex and
 * signals a condition variable, so a test can wait for a job running on the pool thread. The test
 * server counts hits, which shows when the cache answered instead of the network.
 */
#include "net/ImageDownloadJob.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/JobPool.h"
#include "net/DownloadCache.h"
#include "net/HttpClient.h"
#include "net/ImageDownloadListener.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "support/WatchdogRunner.h"
#include "text/TextBuffer.h"

namespace {

using Purpose = ImageDownloadJob::Purpose;

// Bytes as a picture file has them, a zero byte included: the job hands them on untouched.
using namespace std::string_literals;
// The s suffix makes the literal a std::string of its full length; built from a plain char pointer
// it would stop at the zero byte.
const std::string PictureBytes = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR picture"s;

class RecordingListener final : public ImageDownloadListener
{
public:
    // May run on the pool's thread, so every field is written under the mutex before any waiter is
    // woken.
    void onImageDownloaded(ImageDownloadJob& job, uint16_t slot, std::string_view bytes) override
    {
        std::lock_guard guard(m_mutex);
        ++m_calls;
        m_slot = slot;
        m_purpose = job.purpose();
        m_bytes = std::string(bytes);
        m_told.notify_all();
    }

    // Returns false if no call arrived within 20 seconds, so a lost job fails the test instead of
    // hanging it.
    bool waitForCall()
    {
        std::unique_lock guard(m_mutex);
        return m_told.wait_for(guard, std::chrono::seconds(20), [&] { return m_calls > 0; });
    }

    std::mutex m_mutex;
    std::condition_variable m_told;
    int m_calls { 0 };
    uint16_t m_slot { 0 };
    Purpose m_purpose { Purpose::Icon };
    std::string m_bytes;
};

class ImageDownloadJobTest : public testing::Test
{
protected:
    ImageDownloadJobTest()
        : m_cache(m_folder.path())
    { }

    WatchdogRunner m_watchdog;
    HttpClient m_http { &testCurl(), &m_watchdog.watch() };
    // Declared before the cache, so the folder exists when the constructor passes its path to the
    // cache.
    TemporaryFolder m_folder;
    DownloadCache m_cache;
    HttpTestServer m_server;
    RecordingListener m_listener;
};

TEST_F(ImageDownloadJobTest, DownloadsOnThePoolAndTellsTheListenerTheBytesThroughTheCache)
{
    m_server.setReply("/icon.png", TestReply::ok(PictureBytes));
    JobPool pool(0);
    // A single download thread is added, so the posted job runs off the test thread and the test
    // must wait for the listener.
    pool.addThread(JobKind::Download);

    pool.post(new ImageDownloadJob(&m_listener, 3, m_server.url("/icon.png"), m_http, &m_cache));
    ASSERT_TRUE(m_listener.waitForCall());

    EXPECT_EQ(m_listener.m_slot, 3);
    EXPECT_EQ(m_listener.m_purpose, Purpose::Icon);
    EXPECT_EQ(m_listener.m_bytes, PictureBytes);
    EXPECT_EQ(m_cache.lookup(m_server.url("/icon.png"))->toString(), PictureBytes);
    (new ImageDownloadJob(&m_listener, 4, m_server.url("/icon.png"), m_http, &m_cache))->run();
    // The second job, for slot 4 and run directly, is answered from the cache. The listener is
    // told twice while the server was hit only once.
    EXPECT_EQ(m_listener.m_calls, 2);
    EXPECT_EQ(m_listener.m_bytes, PictureBytes);
    EXPECT_EQ(m_server.hits(), 1);
}

TEST_F(ImageDownloadJobTest, ABannerKeepsItsPurposeForTheListener)
{
    m_server.setReply("/banner.png", TestReply::ok(PictureBytes));
    (new ImageDownloadJob(&m_listener, 0, m_server.url("/banner.png"), m_http, &m_cache, Purpose::Banner))
        ->run();
    EXPECT_EQ(m_listener.m_purpose, Purpose::Banner);
    EXPECT_EQ(m_listener.m_bytes, PictureBytes);
}

TEST_F(ImageDownloadJobTest, AnErrorPageComesAsItsBytesAndABrokenAnswerAsNone)
{
    // The listener's decoder tells an error page from a picture.
    m_server.setReply("/missing.gif", TestReply::status(404, "Not Found", "<html>gone</html>"));
    (new ImageDownloadJob(&m_listener, 1, m_server.url("/missing.gif"), m_http, &m_cache))->run();
    EXPECT_EQ(m_listener.m_calls, 1);
    EXPECT_EQ(m_listener.m_bytes, "<html>gone</html>");

    // The reply promises 100 body bytes, sends a few and then resets the connection. The listener
    // then gets empty bytes rather than the partial ones.
    TestReply brokenOff;
    brokenOff.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nGIF89a";
    brokenOff.end = TestReply::End::Reset;
    m_server.setReply("/broken.gif", brokenOff);
    (new ImageDownloadJob(&m_listener, 1, m_server.url("/broken.gif"), m_http, &m_cache))->run();
    EXPECT_EQ(m_listener.m_calls, 2);
    EXPECT_EQ(m_listener.m_bytes, "");
}

TEST_F(ImageDownloadJobTest, ACancelledJobFetchesNothingAndTellsNobody)
{
    auto* job = new ImageDownloadJob(&m_listener, 1, m_server.url("/icon.png"), m_http, &m_cache);
    ImageDownloadJob::Handle handle = job->handle();
    // Cancelling through the handle before run() makes run() return without a request and without
    // calling the listener. The handle still reports the cancellation afterwards.
    handle.cancel();
    job->run();
    EXPECT_TRUE(handle.isCancelled());
    EXPECT_EQ(m_listener.m_calls, 0);
    EXPECT_EQ(m_server.hits(), 0);
}

TEST_F(ImageDownloadJobTest, CancellingCutsADownloadWaitingForItsServer)
{
    m_server.setReply("/slow.png", TestReply::never());
    auto pool = std::make_unique<JobPool>(0);
    pool->addThread(JobKind::Download);
    auto* job = new ImageDownloadJob(&m_listener, 1, m_server.url("/slow.png"), m_http, &m_cache);
    ImageDownloadJob::Handle handle = job->handle();
    pool->post(job);
    // Waits until the server has the request, so the cancel below cuts a download in progress
    // rather than one that has not started.
    ASSERT_TRUE(m_server.waitForRequests(1));

    const auto started = std::chrono::steady_clock::now();
    handle.cancel();
    // The pool's destructor waits for the job to end; a cut request ends it quickly.
    pool.reset();
    // The reply never comes, so ending within five seconds shows the cancel ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(m_listener.m_calls, 0);
}

TEST_F(ImageDownloadJobTest, AJobWithoutListenerDoesNothing)
{
    (new ImageDownloadJob(nullptr, 1, m_server.url("/icon.png"), m_http, &m_cache))->run();
    // With a null listener the job does not even ask the server.
    EXPECT_EQ(m_server.hits(), 0);
}

}
