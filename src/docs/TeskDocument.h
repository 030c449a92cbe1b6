#pragma once

#include "docs/AlertRules.h"
#include "docs/DynamicPreferences.h"
#include "docs/Forward.h"
#include "docs/ItemList.h"
#include "docs/RefreshRunner.h"
#include "docs/TeskPictures.h"
#include "docs/TileView.h"
#include "net/EngineServices.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class Lock;
class MarkupNode;
class MarkupWriter;

enum class ItemRemoval { KeepRemoved, Permanently };

// Preferences files of an earlier version store tile columns one higher.
enum class StateFormat { Current, Earlier };

// A tile's column, row and size in grid cells, normal and zoomed.
struct TileLayout
{
    int32_t nx { 0 };
    int32_t ny { 0 };
    uint32_t nw { 0 };
    uint32_t nh { 0 };
    int32_t zx { 0 };
    int32_t zy { 0 };
    uint32_t zw { 0 };
    uint32_t zh { 0 };
};

// Activity shown on the tile.
enum class Activity : uint16_t { Idle = 0, Waiting = 1, Running = 2, RunningLong = 3 };

// One installed Tesk: what its file says, its state, its items and its refresh cycle. Beside
// it: its pictures, its alert rules and its script's stored settings; its refresh runner runs
// its script.
class TeskDocument final
{
public:
    // The services run its downloads and its script; without them nothing is downloaded or run.
    explicit TeskDocument(std::string fileName, EngineServices services = {});
    ~TeskDocument();
    TeskDocument(const TeskDocument&) = delete;
    TeskDocument& operator=(const TeskDocument&) = delete;

    static constexpr uint32_t DefaultRefreshMinutes = 120;
    // The script of a Tesk file without one: it reads the content source as a feed.
    static const char* const DefaultScript;

    // Reads the Tesk file from the folder (which ends with "/"). A file still being copied in
    // is read again, up to 5 times in 1.5 seconds, until it holds "</tesk>". Answers whether
    // the file gave a tree.
    bool loadFile(std::string_view teskFolder);
    // The script text; none before loadFile or when the file gave no tree.
    const std::optional<std::string>& scriptText() const { return m_scriptText; }
    // Whether the file carries a script of its own (not the default script).
    bool hasOwnScript() const { return m_ownScript; }

    const std::string& fileName() const { return m_fileName; }
    const EngineServices& services() const { return m_services; }

    // What the Tesk file says. The getters answer copies; none for what the file lacks.
    std::string title() const;
    std::optional<std::string> version() const;
    std::optional<std::string> description() const;
    std::optional<std::string> copyright() const;
    std::string loadingText() const;
    std::string noDataText() const;
    std::optional<std::string> contentSource() const;
    std::optional<std::string> referrer() const;
    std::optional<std::string> defaultLink() const;
    void setDefaultLink(std::string_view);
    std::optional<std::string> teskLocation() const;
    std::optional<std::string> iconUrl() const;
    std::optional<std::string> bannerUrl() const;

    // Refresh.
    uint32_t refreshMinutes() const { return m_refreshMinutes; }
    void setRefreshMinutes(uint32_t minutes)
    {
        m_refreshMinutes = minutes;
        tickSoon();
    }
    uint32_t lastRefresh() const { return m_lastRefresh; }
    void setLastRefresh(uint32_t time)
    {
        m_lastRefresh = time;
        tickSoon();
    }
    bool isFresh() const { return m_fresh; }
    void setFresh(bool fresh) { m_fresh = fresh; }
    // Ticks until the refresh starts; 0 waits for the refresh period to pass.
    int32_t countdown() const { return m_countdown; }
    void setCountdown(int32_t ticks)
    {
        m_countdown = ticks;
        tickSoon();
    }
    Activity activity() const { return m_activity; }
    // The click the tile recorded, performed at the next tick: -1 none, -2 the title, n item n.
    static constexpr int32_t NoClick = -1;
    static constexpr int32_t TitleClick = -2;
    void setPendingClick(int32_t click)
    {
        m_pendingClick = click;
        tickSoon();
    }
    int32_t pendingClick() const { return m_pendingClick; }
    // Set when a script job has ended, cleared at the next tick that finds the queue empty.
    bool justRan() const { return m_justRan; }
    // The periodic step, on the ticker thread about every 25 ms: the refresh countdown (a
    // Refresh job is queued when it reaches 1 on line), the pending click, the activity shown,
    // and the tile's own tick. Never waits for another thread.
    void tick(uint32_t now, uint32_t clockMs);
    // Whether the next tick has work: a countdown, a click, an alert, a script job queued or
    // just ended, an activity shown, or a tile that animates. Ticker thread.
    bool needsEveryTick() const;
    // For a Tesk on line without a countdown that refreshed before: the time (seconds since
    // 1970) from which its tick starts the next refresh; 0 for none.
    uint32_t refreshDueTime() const;
    // Something the tick acts on changed: a sleeping ticker ticks soon. Any thread.
    void tickSoon() const;
    // The collection's on-line state; on line without a collection.
    bool isOnline() const;
    // The last refresh time in local time, as asctime writes it without the line end.
    std::optional<std::string> lastRefreshText() const;

    // Layout, in grid cells; written by the tile, read by the preferences writer.
    TileLayout layout() const;
    void setLayout(const TileLayout&);
    // Whether the tile is shown, kept for a document without a tile (the headless program),
    // so that the state entry keeps it.
    void setShownWithoutTile(bool shown) { m_shownWithoutTile = shown; }

    // The path of a Tesk file: folder + name, or the folder's file whose name differs from it
    // only in case (the collection knows Tesk files by their lower-case names).
    static std::string pathInFolder(std::string_view folder, std::string_view name);

    // The icon slots, their tooltips and the banner.
    TeskPictures& pictures() { return *m_pictures; }
    const TeskPictures& pictures() const { return *m_pictures; }

    // The script's stored settings, in order.
    DynamicPreferences& dynamicPreferences() { return m_dynamicPreferences; }
    const DynamicPreferences& dynamicPreferences() const { return m_dynamicPreferences; }

    // The script side: the runner given by whoever made the document (none: no script runs).
    // Set before loadFile or right after it; deleted first when the document goes.
    RefreshRunner* refreshRunner() const { return m_refreshRunner.get(); }
    void setRefreshRunner(std::unique_ptr<RefreshRunner>);
    // Whether a script job is queued or running.
    bool hasQueuedScriptJobs() const { return m_refreshRunner && m_refreshRunner->hasQueuedJobs(); }
    // Whether a script job was queued at the document's last tick (the collection's tick reads
    // it right after, instead of asking the runner's queue again).
    bool hadQueuedJobsAtTick() const { return m_queuedAtTick.load(std::memory_order_relaxed); }
    // Queues the Load job of the script text; nothing without a script text or a runner.
    void queueLoad();
    // Starts a refresh now, as the countdown does when it runs out: the removed items stop
    // being fresh, the visible ones stop alerting unless the Tesk alerts, and a Refresh job is
    // queued. Answers whether there was a runner to queue it with.
    bool startRefresh();
    // Stops the running Refresh job and deletes the waiting ones; a queued Load job stays.
    void cancelRefresh();
    // The runner's report of a Refresh job answering a boolean: true moves the refresh time,
    // makes the Tesk fresh and purges; false moves the refresh time and may end the freshness.
    void refreshFinished(bool succeeded);
    // The runner's report that a script job has ended.
    void markJustRan()
    {
        m_justRan = true;
        tickSoon();
    }

    TeskCollection* collection() const { return m_collection; }
    void setCollection(TeskCollection* collection) { m_collection = collection; }
    TileView* tile() const { return m_tile; }
    void setTile(TileView* tile) { m_tile = tile; }

    // Items: the visible list in display order and the removed list (see ItemList). Both are
    // guarded by the item lock, taken before the removed list's own.
    ItemList& items() { return m_items; }
    const ItemList& items() const { return m_items; }
    Lock& itemLock() const { return m_items.itemLock(); }
    const ItemSequence& visibleItems() const { return m_items.visible(); }
    const ItemSequence& removedItems() const { return m_items.removed(); }
    // Merges the item into an equal known one or places it (before `position`, or last when
    // the position is out of range). Answers the visible index it ended at, or -1.
    int addItem(std::unique_ptr<TeskItem>, int position = -1);
    // Appends a restored item to the list its removed bit names, without merging or alerts.
    void restoreItem(std::unique_ptr<TeskItem>);
    void removeItem(int index, ItemRemoval);
    void clearItems(ItemRemoval);
    void requestPurge(ItemRemoval);
    // After a successful refresh: the requested purge, then ageing by `days` (0 keeps every
    // item). Clears every remaining item's fresh flag.
    void purge(uint32_t now, uint32_t days);

    // When items alert, and whether the Tesk alerts now.
    AlertRules& alertRules() { return m_alertRules; }
    const AlertRules& alertRules() const { return m_alertRules; }
    bool alerting() const { return m_alerting; }
    void setAlerting(bool);

    // Marks the preferences file for saving at the next whole minute.
    void markChanged() const;
    // Opens an address in the user's browser (through the collection's host).
    void openLink(std::string_view) const;
    // The tile lays the items out again and repaints, when there is a tile.
    void itemsChanged() const;
    // The tile repaints, when there is a tile.
    void repaint() const;

private:
    // Reads and writes the document's state entry.
    friend class TeskStateCodec;

    // Whether the runner has a job, asked only while the hint is up.
    bool tickFindsQueuedJobs();

    std::string m_fileName;
    const EngineServices m_services;
    // Set by loadFile before the Load job is queued; constant afterwards.
    std::optional<std::string> m_scriptText;
    bool m_ownScript { false };
    mutable std::mutex m_textLock;
    std::string m_title;
    std::optional<std::string> m_version;
    std::optional<std::string> m_description;
    std::optional<std::string> m_copyright;
    std::string m_loadingText { "Loading..." };
    std::string m_noDataText { "No Data." };
    std::optional<std::string> m_contentSource;
    std::optional<std::string> m_referrer;
    std::optional<std::string> m_defaultLink;
    std::optional<std::string> m_teskLocation;
    std::optional<std::string> m_iconUrl;
    std::optional<std::string> m_bannerUrl;
    TileLayout m_layout;
    std::atomic<bool> m_shownWithoutTile { true };

    // What every tick reads stands together, so that a tick of many Tesks reads few memory
    // lines of each. The runner is destroyed first by the destructor, wherever it stands here.
    std::atomic<uint32_t> m_refreshMinutes { DefaultRefreshMinutes };
    std::atomic<uint32_t> m_lastRefresh { 0 };
    std::atomic<bool> m_fresh { false };
    std::atomic<bool> m_justRan { false };
    std::atomic<bool> m_alerting { false };
    std::atomic<Activity> m_activity { Activity::Idle };
    std::atomic<bool> m_queuedAtTick { false };
    // Raised whenever the document queues a job, taken down by a tick that finds the queue
    // empty: most ticks of most Tesks then never read the runner's memory.
    std::atomic<bool> m_runnerMayHaveJobs { false };
    std::atomic<int32_t> m_countdown { 0 };
    std::atomic<int32_t> m_pendingClick { NoClick };
    std::atomic<TileView*> m_tile { nullptr };
    TeskCollection* m_collection { nullptr };
    std::unique_ptr<RefreshRunner> m_refreshRunner;

    std::unique_ptr<TeskPictures> m_pictures { std::make_unique<TeskPictures>(*this) };
    DynamicPreferences m_dynamicPreferences;

    ItemList m_items;
    AlertRules m_alertRules;
    std::atomic<bool> m_purgeRequested { false };
    std::atomic<bool> m_purgePermanently { false };
};
