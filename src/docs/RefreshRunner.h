#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TeskDocument;

// The script side of one Tesk as its document sees it: runs the Load and Refresh work of the
// document's script one job at a time. The script folder implements it; a document without a
// runner keeps its items and state but never refreshes. Jobs come only from queueLoad and
// queueRefresh: the document's tick asks for the queue only after it has queued something.
class RefreshRunner
{
public:
    virtual ~RefreshRunner() = default;

    // The document read its Tesk file (its script text and whether it is its own are set).
    virtual void scriptTextChanged() = 0;
    // Queues the Load job of the document's script text; nothing without a script text.
    virtual void queueLoad() = 0;
    // Queues a Refresh job; nothing when one is queued already, unless the script was aborted.
    virtual void queueRefresh() = 0;
    // Stops the running Refresh job and drops the waiting ones; a queued Load job stays.
    virtual void cancelRefresh() = 0;
    // Whether any job is queued or running. Any thread.
    virtual bool hasQueuedJobs() const = 0;
    // When the job evaluating now started (seconds since 1970); none while none evaluates.
    virtual std::optional<uint32_t> evaluationStart() const = 0;
    // Stops every job and waits until none is left; for a document about to be deleted, on a
    // worker thread (a script may take a while to stop).
    virtual void stopAllJobs() = 0;
};

// Makes the runner of a document; given to whoever creates documents.
using RefreshRunnerFactory = std::function<std::unique_ptr<RefreshRunner>(TeskDocument&)>;
