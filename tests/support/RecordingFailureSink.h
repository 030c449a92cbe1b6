/*
 * Records each requestFailed call as a url and reason pair under a mutex, so failures reported on
 * other threads can be read by the test as copies, in the order they were reported.
 */
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/HttpFailureSink.h"

// Keeps every reported failure, for any thread.
class RecordingFailureSink final : public HttpFailureSink
{
public:
    void requestFailed(std::string_view url, std::string_view reason) override
    {
        std::lock_guard guard(m_mutex);
        // Both views are copied into owned strings, so the record does not depend on the caller's
        // buffers.
        m_reports.emplace_back(url, reason);
    }
    // Each failure as "url | reason".
    std::vector<std::string> reports() const
    {
        std::lock_guard guard(m_mutex);
        std::vector<std::string> reports;
        for (const auto& [url, reason] : m_reports)
            reports.push_back(url + " | " + reason);
        return reports;
    }
    // The reasons alone, in the same order as reports().
    std::vector<std::string> reasons() const
    {
        std::lock_guard guard(m_mutex);
        std::vector<std::string> reasons;
        for (const auto& report : m_reports)
            reasons.push_back(report.second);
        return reasons;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_reports;
};
