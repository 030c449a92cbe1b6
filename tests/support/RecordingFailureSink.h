#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "net/HttpFailureSink.h"

// Keeps every reported failure as "url | reason", for any thread.
class RecordingFailureSink final : public HttpFailureSink
{
public:
    void requestFailed(std::string_view url, std::string_view reason) override
    {
        std::lock_guard guard(m_mutex);
        m_reports.push_back(std::string(url) + " | " + std::string(reason));
    }
    std::vector<std::string> reports() const
    {
        std::lock_guard guard(m_mutex);
        return m_reports;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_reports;
};
