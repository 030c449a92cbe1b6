/*
 * Keeps the browser choices behind one mutex. The constructor fills the entries: the system
 * default first, then each detected browser, then the custom entry last. The preference calls
 * select an entry or set its command, and launchArguments turns the selected entry and an address
 * into arguments for startDetachedProcess. A deferred launch posts a BrowserOpenJob, which calls
 * openUrl again with Launch::Now on the pool's thread. Only the constructor adds entries, so
 * m_selected always indexes a real entry.
 */
#include "net/BrowserList.h"

#include "core/JobPool.h"
#include "net/BrowserCommand.h"
#include "net/BrowserOpenJob.h"
#include "text/TextHelpers.h"

namespace {

struct KnownBrowser
{
    const char* name;
    std::vector<const char*> programs; // tried in order
    const char* arguments; // after the program
};

// Browsers commonly installed on Linux, each asked for a new window.
const std::vector<KnownBrowser>& knownBrowsers()
{
    // A function-local static, built once on first use.
    static const std::vector<KnownBrowser> browsers = {
        { "Firefox (new window)", { "firefox", "firefox-esr" }, "--new-window %url" },
        { "Chromium (new window)", { "chromium", "chromium-browser" }, "--new-window %url" },
        { "Google Chrome (new window)", { "google-chrome", "google-chrome-stable" }, "--new-window %url" },
        { "Opera (new window)", { "opera" }, "--new-window %url" },
        { "GNOME Web (new window)", { "epiphany", "epiphany-browser" }, "--new-window %url" },
        { "Konqueror (new window)", { "konqueror" }, "%url" },
        { "Falkon (new window)", { "falkon" }, "--new-window %url" },
        { "Vivaldi (new window)", { "vivaldi", "vivaldi-stable" }, "--new-window %url" },
        { "Brave (new window)", { "brave-browser", "brave" }, "--new-window %url" },
        { "Microsoft Edge (new window)", { "microsoft-edge", "microsoft-edge-stable" }, "--new-window %url" },
        { "LibreWolf (new window)", { "librewolf" }, "--new-window %url" },
    };
    return browsers;
}

// A path with blanks or quotes is quoted so that splitting the template gives it back whole.
std::string quotedProgram(const std::string& path)
{
    if (path.find_first_of(" \t\"'") == std::string::npos)
        return path;
    // Double quotes are used unless the path holds one. For example, /opt/my browser/run becomes
    // "/opt/my browser/run".
    const char quote = path.find('"') == std::string::npos ? '"' : '\'';
    return quote + path + quote;
}

bool isOpenableAddress(std::string_view address)
{
    std::string scheme(address);
    trim(scheme);
    std::string lower = lowerCopy(scheme).value_or(std::string());
    return lower.rfind("http", 0) == 0 || lower.rfind("ftp", 0) == 0 || lower.rfind("mail", 0) == 0;
}

}

BrowserList::BrowserList()
    : BrowserList(findProgram)
{ }

BrowserList::BrowserList(const ProgramFinder& find)
{
    m_entries.push_back({ "Operating System Default", std::nullopt });
    for (const KnownBrowser& browser : knownBrowsers()) {
        for (const char* program : browser.programs) {
            std::string path = find(program);
            if (!path.empty()) {
                // The first program found wins. For example, /usr/bin/firefox gives
                // "/usr/bin/firefox --new-window %url".
                m_entries.push_back({ browser.name, quotedProgram(path) + " " + browser.arguments });
                break;
            }
        }
    }
    m_entries.push_back({ "Custom Browser", std::nullopt });
}

void BrowserList::openUrl(std::string_view address, Launch launch)
{
    if (launch == Launch::Deferred) {
        // The job keeps a reference to this list, so the list must outlive any job posted here.
        if (JobPool* pool = m_launchPool.load()) {
            pool->post(new BrowserOpenJob(*this, std::string(address)));
            return;
        }
    }
    if (std::optional<std::vector<std::string>> arguments = launchArguments(address))
        startDetachedProcess(*arguments);
}

std::optional<std::vector<std::string>> BrowserList::launchArguments(std::string_view address) const
{
    if (address.empty() || !isOpenableAddress(address))
        return std::nullopt;
    std::optional<std::string> command;
    {
        std::lock_guard guard(m_mutex);
        // Entry 0 bypasses the template; startDetachedProcess later resolves xdg-open on PATH
        // through findProgram.
        if (m_selected == 0) {
            // xdg-open takes the address as its one argument.
            std::string trimmed(address);
            trim(trimmed);
            return std::vector<std::string> { "xdg-open", trimmed };
        }
        // The command is copied out so that the template is expanded after the lock is released.
        command = m_entries[size_t(m_selected)].command;
    }
    if (!command)
        return std::nullopt;
    return browserArguments(*command, address);
}

int BrowserList::count() const
{
    std::lock_guard guard(m_mutex);
    return int(m_entries.size());
}

void BrowserList::selectBrowser(int index)
{
    std::lock_guard guard(m_mutex);
    m_selected = index >= 0 && index < int(m_entries.size()) ? index : 0;
}

int BrowserList::selectedBrowser() const
{
    std::lock_guard guard(m_mutex);
    return m_selected;
}

int BrowserList::findBrowserCommand(std::optional<std::string_view> command) const
{
    if (!command)
        return 0;
    std::lock_guard guard(m_mutex);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Entries without a command never match, so a missing command is the only way to get the
        // default entry here.
        if (m_entries[i].command && *m_entries[i].command == *command)
            return int(i);
    }
    return -1;
}

std::vector<std::string> BrowserList::browserNames() const
{
    std::lock_guard guard(m_mutex);
    std::vector<std::string> names;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Only the last entry may be left out, and only while it has no command.
        if (i + 1 == m_entries.size() && !m_entries[i].command)
            break;
        names.push_back(m_entries[i].name);
    }
    return names;
}

std::optional<std::string> BrowserList::browserCommand(int index) const
{
    std::lock_guard guard(m_mutex);
    if (index < 0 || index >= int(m_entries.size()))
        return std::nullopt;
    return m_entries[size_t(index)].command;
}

void BrowserList::setBrowserCommand(std::optional<std::string> command, int index)
{
    std::lock_guard guard(m_mutex);
    if (index >= 0 && index < int(m_entries.size()))
        m_entries[size_t(index)].command = std::move(command);
}

void BrowserList::loadSetting(std::string_view browserCommand)
{
    if (browserCommand.empty())
        return;
    int index = findBrowserCommand(browserCommand);
    if (index < 0) {
        // An unknown command is stored in the last entry, the custom one, which is then selected.
        index = count() - 1;
        setBrowserCommand(std::string(browserCommand), index);
    }
    selectBrowser(index);
}

std::string BrowserList::settingValue() const
{
    std::lock_guard guard(m_mutex);
    // The default entry has no command, so it yields an empty string.
    return m_entries[size_t(m_selected)].command.value_or(std::string());
}
