#pragma once

#include "core/UniqueFd.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Makes sure one user runs at most one Nimbrel: an exclusive lock on a file in a folder only the
// user can enter ($XDG_RUNTIME_DIR, else a 0700 folder of the user's own under /tmp). The
// single-instance socket lives beside the lock file.
class SingleInstanceGuard
{
public:
    // The instance name: "VarnholdNimbrel-" and the login name ("VarnholdNimbrel-" alone when
    // the login name cannot be read).
    static std::string instanceName();
    // The user's private folder for the lock and the socket; none when no safe folder exists.
    static std::optional<std::string> instanceFolder();

    // The guard for the instance name, in the instance folder (or in `folder`, for tests).
    explicit SingleInstanceGuard(std::string name, std::optional<std::string> folder = std::nullopt);

    // Whether this process now owns the instance; asking again while owning answers true.
    // False when another process of the user owns it or the lock file cannot be made.
    bool acquire();
    // Gives the instance up; safe from any thread and when not owned.
    void release();
    bool isHeld() const;

    const std::string& name() const { return m_name; }
    // Empty when there is no safe folder.
    std::string lockPath() const;
    std::string socketPath() const;

private:
    std::string m_name;
    std::optional<std::string> m_folder;
    mutable std::mutex m_mutex;
    UniqueFd m_lock;
};
