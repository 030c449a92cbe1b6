#include <gtest/gtest.h>

#include <zlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "net/BodyDecoder.h"
#include "net/HttpClient.h"
#include "net/HttpFailureSink.h"
#include "net/HttpTransfer.h"
#include "net/NetworkSettings.h"
#include "support/HttpTestServer.h"
#include "support/TestCurl.h"
#include "support/WatchdogRunner.h"

namespace {

enum class Wrapping { Gzip, Zlib, Raw };

std::string compressed(std::string_view text, Wrapping wrapping)
{
    z_stream stream {};
    const int windowBits = wrapping == Wrapping::Gzip ? 16 + MAX_WBITS
        : wrapping == Wrapping::Zlib                  ? MAX_WBITS
                                                      : -MAX_WBITS;
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string output(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

class LastReason final : public HttpFailureSink
{
public:
    void requestFailed(std::string_view, std::string_view reason) override
    {
        std::lock_guard guard(m_mutex);
        m_reason = reason;
    }
    std::string reason() const
    {
        std::lock_guard guard(m_mutex);
        return m_reason;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_reason;
};

class CompressedBodyTest : public testing::Test
{
protected:
    FetchResult fetch(std::string_view target, std::optional<std::string_view> headers = std::nullopt)
    {
        return m_client.fetch(m_server.url(target), headers, std::nullopt, nullptr, nullptr);
    }

    LastReason m_sink;
    WatchdogRunner m_watchdog;
    HttpClient m_client { &testCurl(), &m_watchdog.watch(), &m_sink };
    HttpTestServer m_server;
};

const std::string feed = "<rss><channel><item><title>Caf\xC3\xA9</title></item>"
    + std::string(2000, ' ') + "</channel></rss>";

TEST_F(CompressedBodyTest, CompressedBodiesAreAskedForAndDecoded)
{
    struct Case
    {
        const char* encoding;
        std::string bytes;
    };
    const Case cases[] = {
        { "gzip", compressed(feed, Wrapping::Gzip) },
        { "x-gzip", compressed(feed, Wrapping::Gzip) },
        { "deflate", compressed(feed, Wrapping::Zlib) },
        // Some servers send deflate without its zlib wrapping.
        { "deflate", compressed(feed, Wrapping::Raw) },
        { "identity, GZip", compressed(feed, Wrapping::Gzip) },
        { "identity", feed },
    };
    for (const Case& test : cases) {
        m_server.setReply("/feed", TestReply::ok(test.bytes, { std::string("Content-Encoding: ") + test.encoding }));
        FetchResult result = fetch("/feed");
        ASSERT_TRUE(result.body) << test.encoding;
        EXPECT_EQ(result.body->toString(), feed) << test.encoding;
        EXPECT_TRUE(result.complete) << test.encoding;
        std::optional<std::string> asked = m_server.lastRequest().header("Accept-Encoding");
        ASSERT_TRUE(asked);
        EXPECT_NE(asked->find("gzip"), std::string::npos);
        EXPECT_NE(asked->find("deflate"), std::string::npos);
    }
}

TEST_F(CompressedBodyTest, ACompressedBodySentUnaskedIsDecodedToo)
{
    m_server.setReply("/feed", TestReply::ok(compressed(feed, Wrapping::Gzip), { "Content-Encoding: gzip" }));
    FetchResult result = fetch("/feed", std::string_view("Accept-Encoding: identity"));
    EXPECT_EQ(m_server.lastRequest().header("Accept-Encoding"), "identity");
    ASSERT_TRUE(result.body);
    EXPECT_EQ(result.body->toString(), feed);
}

TEST_F(CompressedBodyTest, AnEncodingNotKnownHereLeavesTheBodyAsItCame)
{
    for (const char* encoding : { "utf-8", "br, gzip", "gzip, gzip" }) {
        m_server.setReply("/feed", TestReply::ok("plain bytes", { std::string("Content-Encoding: ") + encoding }));
        FetchResult result = fetch("/feed");
        ASSERT_TRUE(result.body) << encoding;
        EXPECT_EQ(result.body->toString(), "plain bytes") << encoding;
    }
}

TEST_F(CompressedBodyTest, ADamagedCompressedBodyIsAFailedRequest)
{
    std::string damaged = compressed(feed, Wrapping::Gzip);
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x55;
    m_server.setReply("/damaged", TestReply::ok(damaged, { "Content-Encoding: gzip" }));
    m_server.setReply("/notgzip", TestReply::ok("not gzip at all", { "Content-Encoding: gzip" }));
    for (const char* target : { "/damaged", "/notgzip" }) {
        FetchResult result = fetch(target);
        EXPECT_FALSE(result.body) << target;
        EXPECT_TRUE(result.headers) << target;
        EXPECT_EQ(m_sink.reason(), "the compressed body is damaged") << target;
    }
}

TEST_F(CompressedBodyTest, TheBodyBoundCountsDecompressedBytes)
{
    const std::string zeros(HttpTransfer::maxBodyLength + 8 * 1024 * 1024, '0');
    const std::string bomb = compressed(zeros, Wrapping::Gzip);
    ASSERT_LT(bomb.size(), 1024u * 1024u);
    m_server.setReply("/bomb", TestReply::ok(bomb, { "Content-Encoding: gzip" }));
    FetchResult result = fetch("/bomb");
    ASSERT_TRUE(result.body);
    EXPECT_EQ(size_t(result.body->length()), HttpTransfer::maxBodyLength);
    EXPECT_FALSE(result.complete);
}

TEST(BodyDecoderTest, InputSplitAnywhereDecodesTheSame)
{
    for (Wrapping wrapping : { Wrapping::Gzip, Wrapping::Zlib, Wrapping::Raw }) {
        const std::string bytes = compressed(feed, wrapping);
        BodyDecoder decoder(wrapping == Wrapping::Gzip ? BodyDecoder::Encoding::Gzip : BodyDecoder::Encoding::Deflate);
        std::string output;
        for (char byte : bytes) {
            ASSERT_EQ(decoder.decode(std::string_view(&byte, 1),
                          [&](std::string_view piece) {
                              output.append(piece);
                              return true;
                          }),
                BodyDecoder::Outcome::More);
        }
        EXPECT_EQ(output, feed) << int(wrapping);
    }
}

}
