#include "net/ImageDownloadJob.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <condition_variable>
#include <mutex>

#include "core/JobPool.h"
#include "net/DownloadCache.h"
#include "net/ImageDownloadListener.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/WatchdogRunner.h"

namespace {

std::string encodedImage(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

class RecordingListener final : public ImageDownloadListener
{
public:
    void onImageDownloaded(ImageDownloadJob& job, uint16_t slot, const std::optional<QImage>& image) override
    {
        std::lock_guard guard(m_mutex);
        ++m_calls;
        m_slot = slot;
        m_purpose = job.purpose();
        m_size = image ? std::optional<QSize>(image->size()) : std::nullopt;
        m_told.notify_all();
    }

    bool waitForCall()
    {
        std::unique_lock guard(m_mutex);
        return m_told.wait_for(guard, std::chrono::seconds(20), [&] { return m_calls > 0; });
    }

    std::mutex m_mutex;
    std::condition_variable m_told;
    int m_calls { 0 };
    uint16_t m_slot { 0 };
    ImageDownloadJob::Purpose m_purpose { ImageDownloadJob::Purpose::Icon };
    std::optional<QSize> m_size;
};

struct DecodeCase
{
    int width;
    int height;
    const char* format;
    ImageDownloadJob::Purpose purpose;
    QSize expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " " << c.format;
}


class DecodeImageTable : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeImageTable, ScalesDownToFitTheBoxKeepingProportions)
{
    const DecodeCase& c = GetParam();
    std::optional<QImage> image
        = ImageDownloadJob::decodeImage(encodedImage(c.width, c.height, c.format), c.purpose);
    ASSERT_TRUE(image) << c.format;
    EXPECT_EQ(image->size(), c.expected) << c.width << "x" << c.height;
}

using Purpose = ImageDownloadJob::Purpose;

INSTANTIATE_TEST_SUITE_P(Images, DecodeImageTable,
    testing::Values(DecodeCase { 32, 32, "PNG", Purpose::Icon, QSize(16, 16) },
        DecodeCase { 64, 32, "JPEG", Purpose::Icon, QSize(16, 8) },
        DecodeCase { 10, 12, "PNG", Purpose::Icon, QSize(10, 12) },
        DecodeCase { 468, 60, "PNG", Purpose::Banner, QSize(234, 30) },
        DecodeCase { 100, 120, "BMP", Purpose::Banner, QSize(50, 60) },
        DecodeCase { 200, 50, "PNG", Purpose::Banner, QSize(200, 50) }));

TEST(ImageDownloadJob, BytesThatAreNoImageDecodeToNothing)
{
    EXPECT_FALSE(ImageDownloadJob::decodeImage("<html>not found</html>", Purpose::Icon));
    EXPECT_FALSE(ImageDownloadJob::decodeImage("", Purpose::Icon));
}

TEST(ImageDownloadJob, GifImagesDecode)
{
    // A 1 by 1 GIF.
    static const unsigned char gif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b };
    std::optional<QImage> image = ImageDownloadJob::decodeImage(
        std::string_view(reinterpret_cast<const char*>(gif), sizeof gif), Purpose::Icon);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1, 1));
}

class ImageDownloadJobTest : public testing::Test
{
protected:
    ImageDownloadJobTest()
        : m_cache(m_folder.path())
    { }

    WatchdogRunner m_watchdog;
    TemporaryFolder m_folder;
    DownloadCache m_cache;
    HttpTestServer m_server;
    RecordingListener m_listener;
};

TEST_F(ImageDownloadJobTest, DownloadsDecodesScalesAndTellsTheListenerThroughTheCache)
{
    m_server.setReply("/icon.png", TestReply::ok(encodedImage(48, 48, "PNG")));
    JobPool pool(0);
    pool.addThread(JobKind::Download);

    pool.post(new ImageDownloadJob(&m_listener, 3, m_server.url("/icon.png"), &m_cache));
    ASSERT_TRUE(m_listener.waitForCall());

    EXPECT_EQ(m_listener.m_slot, 3);
    EXPECT_EQ(m_listener.m_size, QSize(16, 16));
    (new ImageDownloadJob(&m_listener, 4, m_server.url("/icon.png"), &m_cache))->run();
    EXPECT_EQ(m_listener.m_calls, 2);
    EXPECT_EQ(m_listener.m_size, QSize(16, 16));
    EXPECT_EQ(m_server.hits(), 1);
}

TEST_F(ImageDownloadJobTest, BannersFitTheirOwnBox)
{
    m_server.setReply("/banner.png", TestReply::ok(encodedImage(468, 120, "PNG")));
    (new ImageDownloadJob(&m_listener, 0, m_server.url("/banner.png"), &m_cache, Purpose::Banner))->run();
    EXPECT_EQ(m_listener.m_purpose, Purpose::Banner);
    EXPECT_EQ(m_listener.m_size, QSize(234, 60));
}

TEST_F(ImageDownloadJobTest, AnErrorPageGivesNoImage)
{
    m_server.setReply("/missing.gif", TestReply::status(404, "Not Found", "<html>gone</html>"));
    (new ImageDownloadJob(&m_listener, 1, m_server.url("/missing.gif"), &m_cache))->run();
    EXPECT_EQ(m_listener.m_calls, 1);
    EXPECT_FALSE(m_listener.m_size);
}

TEST_F(ImageDownloadJobTest, ACancelledJobFetchesNothingAndTellsNobody)
{
    auto* job = new ImageDownloadJob(&m_listener, 1, m_server.url("/icon.png"), &m_cache);
    ImageDownloadJob::Handle handle = job->handle();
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
    auto* job = new ImageDownloadJob(&m_listener, 1, m_server.url("/slow.png"), &m_cache);
    ImageDownloadJob::Handle handle = job->handle();
    pool->post(job);
    ASSERT_TRUE(m_server.waitForRequests(1));

    const auto started = std::chrono::steady_clock::now();
    handle.cancel();
    // The pool's destructor waits for the job to end; a cut request ends it quickly.
    pool.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(m_listener.m_calls, 0);
}

TEST_F(ImageDownloadJobTest, AJobWithoutListenerDoesNothing)
{
    (new ImageDownloadJob(nullptr, 1, m_server.url("/icon.png"), &m_cache))->run();
    EXPECT_EQ(m_server.hits(), 0);
}

}
