#pragma once

#include <cstdint>

class WorkerThread;

// The kind of a job; each worker thread serves one kind. Kind 8 has no jobs.
enum class JobKind : uint32_t {
    UpgradeCheck = 1,
    Background = 2, // the request watchdog, upgrade work, disposal of removed Tesks, the installer
    Ticker = 4,
    Idle = 8,
    FolderWatch = 16,
    Script = 32,
    Download = 64, // image downloads and browser starts
};

using JobMask = uint32_t;

constexpr JobMask maskOf(JobKind kind)
{
    return static_cast<JobMask>(kind);
}

// Background work run by a worker thread. The pool never deletes a job: a job deletes itself
// at the end of run() or belongs to an owner who deletes it.
class Job
{
public:
    virtual ~Job() = default;

    // Called on the worker thread right before run().
    virtual void begin(WorkerThread&) { }
    // The work; it may last for the rest of the process.
    virtual void run() = 0;
    // Asks a running job to end; called from any thread.
    virtual void stop() { }
    virtual JobKind kind() const = 0;
};
