/*
 * Runs one picture download and tells the listener unless the job was cancelled. The shared State
 * lets a Handle outlive the job, which deletes itself at the end of run. Cancel and the listener
 * call meet on State's mutex, so a cancel either waits out a call in progress or prevents it.
 */
#include "net/ImageDownloadJob.h"

#include "net/HttpClient.h"
#include "net/ImageDownloadListener.h"
#include "text/TextBuffer.h"

void ImageDownloadJob::Handle::cancel()
{
    if (!m_state)
        return;
    m_state->cancelled = true;
    // Waits for a listener call in progress to end; after this none starts.
    std::lock_guard guard(m_state->mutex);
}

bool ImageDownloadJob::Handle::isCancelled() const
{
    return m_state && m_state->cancelled;
}

ImageDownloadJob::ImageDownloadJob(ImageDownloadListener* listener, uint16_t slot, std::string url,
    const HttpClient& http, DownloadCache* cache, Purpose purpose)
    : m_listener(listener)
    , m_slot(slot)
    , m_url(std::move(url))
    , m_http(http)
    , m_cache(cache)
    , m_purpose(purpose)
{
    m_handle.m_state = std::make_shared<Handle::State>();
}

ImageDownloadJob::Handle ImageDownloadJob::handle() const
{
    return m_handle;
}

void ImageDownloadJob::cancel()
{
    m_handle.cancel();
}

void ImageDownloadJob::run()
{
    Handle::State& state = *m_handle.m_state;
    if (m_listener && !state.cancelled) {
        std::optional<TextBuffer> body;
        // A URL containing "http" anywhere goes through fetch, where the cancel flag can cut the
        // request; any other URL goes through download.
        if (m_url.find("http") != std::string::npos)
            body = m_http.fetch(m_url, std::nullopt, std::nullopt, m_cache, &state.cancelled).body;
        else
            body = m_http.download(m_url, m_cache, &state.cancelled);
        std::lock_guard guard(state.mutex);
        if (!state.cancelled)
            m_listener->onImageDownloaded(*this, m_slot, body ? body->view() : std::string_view());
    }
    delete this;
}
