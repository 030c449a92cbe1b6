#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class JobPool;

// The web browsers an address can be opened with: the operating system's default handler
// (xdg-open), the browsers found installed, each opening a new window, and a custom command
// line. The entry points build one for a run and hand it to what opens links; the preferences
// change the selection and the custom command, launches read them.
class BrowserList
{
public:
    enum class Launch : bool {
        Now,
        Deferred, // through a job of kind 64 on the launch pool, so that the caller never waits
    };

    // Finds an installed program by name (full path, or empty when absent).
    using ProgramFinder = std::function<std::string(std::string_view)>;

    // Detects the installed browsers on the PATH.
    BrowserList();
    // Detects the installed browsers with findProgram.
    explicit BrowserList(const ProgramFinder& findProgram);

    // Opens an address starting with "http", "ftp" or "mail" (in any case, after leading
    // blanks) with the selected browser; ignores every other address.
    void openUrl(std::string_view address, Launch);
    // The pool deferred launches run on; without one they start at once. Set while starting,
    // before any launch.
    void setLaunchPool(JobPool* pool) { m_launchPool = pool; }

    int count() const;
    // Selects the entry, or entry 0 when the index is out of range.
    void selectBrowser(int index);
    int selectedBrowser() const;
    // The first entry whose command is exactly command, else -1; 0 for a missing command.
    int findBrowserCommand(std::optional<std::string_view> command) const;
    // The names for the preferences; "Custom Browser" only once it has a command.
    std::vector<std::string> browserNames() const;
    std::optional<std::string> browserCommand(int index) const;
    void setBrowserCommand(std::optional<std::string> command, int index);

    // The browsercommand setting: a known command selects its entry, any other non-empty text
    // becomes the custom command and selects it; an empty one leaves the selection alone.
    void loadSetting(std::string_view browserCommand);
    // The selected entry's command; empty for the operating system's default.
    std::string settingValue() const;

    // What openUrl would start now for address; nothing when it would start nothing.
    std::optional<std::vector<std::string>> launchArguments(std::string_view address) const;

private:
    struct Entry
    {
        std::string name;
        std::optional<std::string> command;
    };

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_selected { 0 };
    std::atomic<JobPool*> m_launchPool { nullptr };
};
