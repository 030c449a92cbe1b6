#pragma once

#include "docs/CollectionSettings.h"
#include "docs/StateStore.h"
#include "net/NetworkSettings.h"
#include "prefs/ApplicationSettings.h"
#include "script/RefreshTimeLimit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ApplicationValueHolder;
class BrowserList;
class JobPool;
class MarkupNode;
class StateEntryWriter;
class TextBuffer;

// The holders of a run that take their values from the preferences file at load and give them
// back at each save. A missing holder leaves its values as the file holds them, and they are
// written back unchanged.
struct SettingsHolders
{
    BrowserList* browsers { nullptr };
    NetworkSettingsHolder* network { nullptr };
    RefreshTimeLimit* refreshTimeLimit { nullptr };
};

// The preferences file: read once at start, written at the next whole minute after a change
// and once more at exit. The values themselves live in their holders (the Application's
// values, the network settings, the collection); the file gathers them. It is the store of
// the collection's state.
class Settings final : public StateStore
{
public:
    // How a file's Tesk entries are read: as part of the one tree, or each when forEachEntry
    // comes to it, the tree then holding each entry as an empty element (the file holds every
    // Tesk's items: the program's start never holds them all as a tree).
    enum class EntryReading { Whole, OnDemand };

    // Reads rootFolder + "/preferences.xml", its entries on demand. Never fails: a missing,
    // empty or unreadable file gives a Settings without a root, and every value keeps its
    // default.
    static std::unique_ptr<Settings> load(std::string_view rootFolder, SettingsHolders = {});
    // The same for a preferences file at any path (the nimbrel-tesk runner's state files).
    static std::unique_ptr<Settings> loadFile(
        std::string path, SettingsHolders = {}, EntryReading = EntryReading::Whole);
    ~Settings() override;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const std::string& path() const { return m_path; }
    // The first element of the file, or null.
    const MarkupNode* root() const { return m_root.get(); }
    void forEachEntry(const std::function<void(const MarkupNode& entry)>& visit) const override;
    // A file of an earlier version has an <autoremove> in its <settings>.
    bool isEarlierVersion() const override { return m_earlierVersion; }
    // Drops the tree and the entries once every holder has read its values (they may be
    // megabytes of items).
    void releaseTree();

    // Reading. The holders (the network settings and the browser list given with
    // SettingsHolders, the developer flag) take their values in load itself.
    void readApplicationKeys(ApplicationSettings&, uint32_t now) const;
    void readCollectionKeys(CollectionSettings&) const override;
    // The connection settings as load read them (over the network holder's earlier values).
    const NetworkSettings& fileNetwork() const { return m_fileNetwork; }
    // The Refresh jobs' time limit in seconds ("scripttimeout") as load read it.
    uint32_t fileRefreshTimeLimit() const { return m_fileRefreshTimeLimit; }

    // The values of the keys the Application reads, as load found them. Those whose holder
    // does not exist yet (the main window's origin, the skin, the upgrade choices) live here
    // and are written from here; the Application's own are written from the Application given
    // with setApplication, when there is one.
    ApplicationSettings& applicationValues() { return m_applicationValues; }
    // Changes those values from any thread while a save may be copying them, and marks the
    // settings changed.
    void updateApplicationValues(const std::function<void(ApplicationSettings&)>& change);
    // Gives the Application its values (online, alpha, always on top, today, script threads,
    // the upgrade check times), before its applyStartSettings.
    void applyTo(ApplicationValueHolder&) const;
    // The running Application whose values a save writes; set once it is built.
    void setApplication(const ApplicationValueHolder* application) { m_application = application; }
    // The pool a due save runs on (a background worker); without one it runs on the caller.
    void setSavePool(JobPool* pool) { m_savePool = pool; }

    // The collection's values and entries for save(); without an entry writer no Tesk
    // entries are written, without values the file's are.
    void setCollection(const CollectionSettings* values, const StateEntryWriter* entries) override
    {
        m_collection = values;
        m_entries = entries;
    }

    // The main window's grid origin as it moves (screenx, screeny), written at the next save;
    // any thread. Marks the settings changed.
    void setOrigin(int32_t x, int32_t y);

    // Any thread.
    void markChanged() override { m_changed = true; }
    bool isChanged() const { return m_changed; }
    // Writes the whole file; answers whether it was written.
    bool save();
    // Saves when something changed and now is a whole minute: on a background worker of the
    // save pool when there is one, since the file may be megabytes.
    void saveIfDue(uint32_t now) override;
    // Saves (unless the program is being uninstalled) and drops the tree.
    void close();

    // Lets a posted save find out whether the settings still exist.
    struct SaveGate
    {
        std::mutex mutex;
        Settings* settings { nullptr };
    };

private:
    Settings(std::string path, SettingsHolders);
    void readNetworkKeys(NetworkSettings&) const;

    std::string m_path;
    std::mutex m_saveLock;
    // Guards m_applicationValues between a save's copy and a change from another thread.
    std::mutex m_valuesLock;
    std::shared_ptr<SaveGate> m_saveGate;
    std::unique_ptr<MarkupNode> m_root;
    // Read on demand: the file's text and each entry's place in it, in the file's order.
    std::unique_ptr<TextBuffer> m_entryText;
    std::vector<std::string_view> m_storedEntries;
    bool m_earlierVersion { false };
    std::atomic<bool> m_changed { false };
    ApplicationSettings m_applicationValues;
    const CollectionSettings* m_collection { nullptr };
    const StateEntryWriter* m_entries { nullptr };
    std::atomic<const ApplicationValueHolder*> m_application { nullptr };
    std::atomic<JobPool*> m_savePool { nullptr };
    // The file's own values, for a process without a collection or a browser list.
    CollectionSettings m_fileCollection;
    SettingsHolders m_holders;
    std::string m_fileBrowserCommand;
    NetworkSettings m_fileNetwork;
    uint32_t m_fileRefreshTimeLimit { RefreshTimeLimit::defaultSeconds };
};
