#pragma once

#include "docs/CollectionSettings.h"
#include "prefs/ApplicationSettings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class MarkupNode;
class StateEntryWriter;
struct NetworkSettings;

// The preferences file: read once at start, written at the next whole minute after a change
// and once more at exit. The values themselves live in their holders (the Application's
// values, the network settings, the collection); the file gathers them.
class Settings
{
public:
    // Reads rootFolder + "/preferences.xml". Never fails: a missing, empty or unreadable file
    // gives a Settings without a root, and every value keeps its default.
    static std::unique_ptr<Settings> load(std::string_view rootFolder);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const std::string& path() const { return m_path; }
    // The first element of the file, or null.
    const MarkupNode* root() const { return m_root.get(); }
    // A file of an earlier version has an <autoremove> in its <settings>.
    bool isEarlierVersion() const;

    // Reading, by the holders at their construction. The process-wide holders (the network
    // settings, the developer flag, the browser list) take their values in load itself.
    void readApplicationKeys(ApplicationSettings&, uint32_t now) const;
    void readCollectionKeys(CollectionSettings&) const;

    // The holders that save() asks for the values; values of a holder not set are written
    // as the file held them. Without an entry writer no Tesk entries are written.
    void setApplicationSettings(const ApplicationSettings* values) { m_application = values; }
    void setCollection(const CollectionSettings* values, const StateEntryWriter* entries)
    {
        m_collection = values;
        m_entries = entries;
    }

    // Any thread.
    void markChanged() { m_changed = true; }
    bool isChanged() const { return m_changed; }
    // Writes the whole file; answers whether it was written.
    bool save();
    // Saves when something changed and now is a whole minute: on a background worker when
    // there is a pool, since the file may be megabytes.
    void saveIfDue(uint32_t now);
    // Saves (unless the program is being uninstalled) and drops the tree.
    void close();

    // Lets a posted save find out whether the settings still exist.
    struct SaveGate
    {
        std::mutex mutex;
        Settings* settings { nullptr };
    };

private:
    explicit Settings(std::string path);
    void readNetworkKeys(NetworkSettings&) const;

    std::string m_path;
    std::mutex m_saveLock;
    std::shared_ptr<SaveGate> m_saveGate;
    std::unique_ptr<MarkupNode> m_root;
    std::atomic<bool> m_changed { false };
    const ApplicationSettings* m_application { nullptr };
    const CollectionSettings* m_collection { nullptr };
    const StateEntryWriter* m_entries { nullptr };
    // The file's own values, for holders that do not exist in this process.
    ApplicationSettings m_fileApplication;
    CollectionSettings m_fileCollection;
};
