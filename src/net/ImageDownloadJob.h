#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/Job.h"
#include "net/ImagePurpose.h"

class DownloadCache;
class HttpClient;
class ImageDownloadListener;

// Downloads the bytes of one picture for a Tesk's icon slot or banner on the download thread
// (kind 64), through the download cache. Tells its listener and deletes itself when run; the
// listener decodes (through an ImageSink), so the purpose travels with the job.
class ImageDownloadJob final : public Job
{
public:
    using Purpose = ImagePurpose;

    // What the holder keeps to cancel the job; stays valid after the job has deleted itself.
    class Handle
    {
    public:
        Handle() = default;
        // Sets the cancel flag, which cuts a request still waiting for its server, and
        // detaches the listener: once cancel returns, the listener is not told anything.
        void cancel();
        bool isCancelled() const;

    private:
        friend class ImageDownloadJob;
        struct State
        {
            std::recursive_mutex mutex; // held while the listener is told
            std::atomic<bool> cancelled { false };
        };
        std::shared_ptr<State> m_state;
    };

    // Downloads with the client, which outlives the job; the cache (null: none) answers known
    // URLs and keeps what is downloaded whole.
    ImageDownloadJob(ImageDownloadListener*, uint16_t slot, std::string url, const HttpClient&,
        DownloadCache*, Purpose = Purpose::Icon);

    Handle handle() const;
    void cancel();

    void run() override;
    JobKind kind() const override { return JobKind::Download; }

    uint16_t slot() const { return m_slot; }
    Purpose purpose() const { return m_purpose; }
    const std::string& url() const { return m_url; }

private:
    ImageDownloadListener* m_listener;
    uint16_t m_slot;
    std::string m_url;
    const HttpClient& m_http;
    DownloadCache* m_cache;
    Purpose m_purpose;
    Handle m_handle;
};
