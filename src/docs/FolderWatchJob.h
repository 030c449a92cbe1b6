#pragma once

#include "core/Job.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class JobPool;

// The collection's side of the folder watch.
class FolderWatchListener
{
public:
    virtual ~FolderWatchListener() = default;
    // Files in the folder were created, deleted, renamed or written. On the watch's thread.
    virtual void folderChanged() = 0;
};

// Watches one folder (not its subfolders) through inotify and tells its listener once per burst
// of changes. A job of kind 16 that runs until stopped and then deletes itself; its owner holds
// a FolderWatchJob::Control, which outlives the job.
class FolderWatchJob final : public Job
{
public:
    class Control
    {
    public:
        Control() = default;
        ~Control();
        Control(const Control&) = delete;
        Control& operator=(const Control&) = delete;
        // Forgets the listener and ends the run; when the run has begun, waits until it has
        // ended. Never call it from the listener.
        void stop();
        bool isWatching() const;

    private:
        friend class FolderWatchJob;
        mutable std::mutex m_mutex;
        std::condition_variable m_finishedChanged;
        FolderWatchListener* m_listener { nullptr };
        int m_wake { -1 }; // an eventfd that ends a pending wait
        bool m_begun { false };
        bool m_running { false };
        bool m_stopped { false };
        bool m_finished { false };
    };

    // Creates the job, posts it to the pool and answers its control; null without a pool.
    static std::shared_ptr<Control> start(std::string folder, FolderWatchListener*, JobPool*);

    FolderWatchJob(std::string folder, FolderWatchListener*);
    ~FolderWatchJob() override;
    std::shared_ptr<Control> control() const { return m_control; }

    void begin(WorkerThread&) override;
    void run() override;
    void stop() override;
    JobKind kind() const override { return JobKind::FolderWatch; }

private:
    void finish();

    const std::string m_folder;
    std::shared_ptr<Control> m_control;
    int m_inotify { -1 };
};
