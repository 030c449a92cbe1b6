#pragma once

#include "core/Job.h"
#include "core/JobPool.h"
#include "support/Eventually.h"

#include <atomic>
#include <memory>

// Waits on a pool's order instead of on time: posts a job of the kind and waits until it has
// run. With one thread serving the kind, every job of that kind posted earlier has then ended.
inline bool jobsPostedBeforeHaveRun(JobPool& pool, JobKind kind)
{
    class Marker final : public Job
    {
    public:
        Marker(JobKind kind, std::shared_ptr<std::atomic<bool>> ran)
            : m_kind(kind)
            , m_ran(std::move(ran))
        { }
        void run() override
        {
            *m_ran = true;
            delete this;
        }
        JobKind kind() const override { return m_kind; }

    private:
        JobKind m_kind;
        std::shared_ptr<std::atomic<bool>> m_ran;
    };
    auto ran = std::make_shared<std::atomic<bool>>(false);
    pool.post(new Marker(kind, ran));
    return eventually([&] { return ran->load(); });
}
