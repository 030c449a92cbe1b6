/*
 * Holds one Tesk: the texts and settings read from its file, its items, its pictures and its
 * refresh state, shared between threads through atomics, m_textLock and the item list's locks.
 * loadFile parses the file and starts the icon and banner downloads. The collection's tick calls
 * tick, which turns the countdown into a refresh queued on the refresh runner, carries out a click
 * the tile recorded and works out the activity the tile shows. refreshFinished records the
 * outcome, sets freshness and purges old items. needsEveryTick and refreshDueTime tell the
 * collection when the next tick is due.
 */
#include "docs/TeskDocument.h"

#include "core/Files.h"
#include "core/Lock.h"
#include "core/Ticker.h"
#include "docs/IconSlot.h"
#include "docs/TeskCollection.h"
#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "markup/TreeBuilder.h"
#include "net/BrowserList.h"
#include "text/TextBuffer.h"
#include "text/TextHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Used as m_scriptText when the Tesk file carries no teskscript of its own.
const char* const TeskDocument::DefaultScript
    = "function onRefresh ()\n{\ncs = Prefs.contentsource;\nif (cs != undefined)\n{\n"
      "req = Engines.HTTP.newRequest (cs);\nref = Prefs.referer;\nif (ref != undefined)\n{\n"
      "req.headers = 'Referer: '+ref+'\\n';\n}\nif (req.send ())\n{\n"
      "return Engines.TeskFood.process (req.response);\n}\n}\nreturn false;\n}";

TeskDocument::TeskDocument(std::string fileName, EngineServices services)
    : m_fileName(std::move(fileName))
    , m_services(services)
{ }

TeskDocument::~TeskDocument()
{
    // The script goes first: its objects refer to the items and settings below.
    m_refreshRunner.reset();

    // No download may call back into a document being destroyed.
    m_pictures.reset();
    if (ImageSink* images = m_services.images)
        images->forget(this);
    // Items go while the rest of the document stands: their destructors reach their owner.
    m_items.clear(true);
}

void TeskDocument::markChanged() const
{
    if (m_collection)
        m_collection->markChanged();
}

void TeskDocument::openLink(std::string_view link) const
{
    // With a host the link goes through the collection; headless or detached, the browser list
    // opens it deferred.
    if (m_collection && m_collection->host())
        m_collection->openLink(link);
    else if (m_services.browsers)
        m_services.browsers->openUrl(link, BrowserList::Launch::Deferred);
}

void TeskDocument::itemsChanged() const
{
    if (TileView* tile = m_tile)
        tile->layoutItems();
}

void TeskDocument::repaint() const
{
    if (TileView* tile = m_tile)
        tile->repaint();
}

void TeskDocument::setAlerting(bool alerting)
{
    // Only a real change wakes the ticker, since m_alerting decides whether the document needs
    // every tick.
    if (m_alerting.exchange(alerting) != alerting)
        tickSoon();
}

std::string TeskDocument::title() const
{
    std::lock_guard guard(m_textLock);
    return m_title;
}

std::optional<std::string> TeskDocument::version() const
{
    std::lock_guard guard(m_textLock);
    return m_version;
}

std::optional<std::string> TeskDocument::description() const
{
    std::lock_guard guard(m_textLock);
    return m_description;
}

std::optional<std::string> TeskDocument::copyright() const
{
    std::lock_guard guard(m_textLock);
    return m_copyright;
}

std::string TeskDocument::loadingText() const
{
    std::lock_guard guard(m_textLock);
    return m_loadingText;
}

std::string TeskDocument::noDataText() const
{
    std::lock_guard guard(m_textLock);
    return m_noDataText;
}

std::optional<std::string> TeskDocument::contentSource() const
{
    std::lock_guard guard(m_textLock);
    return m_contentSource;
}

std::optional<std::string> TeskDocument::referrer() const
{
    std::lock_guard guard(m_textLock);
    return m_referrer;
}

std::optional<std::string> TeskDocument::defaultLink() const
{
    std::lock_guard guard(m_textLock);
    return m_defaultLink;
}

void TeskDocument::setDefaultLink(std::string_view link)
{
    std::lock_guard guard(m_textLock);
    m_defaultLink = std::string(link);
}

std::optional<std::string> TeskDocument::teskLocation() const
{
    std::lock_guard guard(m_textLock);
    return m_teskLocation;
}

std::optional<std::string> TeskDocument::iconUrl() const
{
    std::lock_guard guard(m_textLock);
    return m_iconUrl;
}

std::optional<std::string> TeskDocument::bannerUrl() const
{
    std::lock_guard guard(m_textLock);
    return m_bannerUrl;
}

TileLayout TeskDocument::layout() const
{
    std::lock_guard guard(m_textLock);
    return m_layout;
}

void TeskDocument::setLayout(const TileLayout& layout)
{
    std::lock_guard guard(m_textLock);
    m_layout = layout;
}

std::optional<std::string> TeskDocument::lastRefreshText() const
{
    std::time_t time = m_lastRefresh.load();
    std::tm local {};
    if (!localtime_r(&time, &local))
        return std::nullopt;
    char text[32];
    if (!asctime_r(&local, text))
        return std::nullopt;
    // asctime text ends with a line end, which is cut off.
    std::string result(text);
    if (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

int TeskDocument::addItem(std::unique_ptr<TeskItem> item, int position)
{
    if (!item)
        return -1;
    int answer = -1;
    {
        std::lock_guard visible(m_items.itemLock());
        std::lock_guard removed(m_items.removed().lock());
        // An item matching a known one is merged into it and that item's visible index is
        // answered; otherwise it is placed at position and may alert through the alert rules on
        // its title.
        if (ItemList::Match known = m_items.firstMatch(*item); known.item) {
            known.item->mergeFrom(*item);
            answer = known.visibleIndex;
        } else {
            TeskItem* added = item.get();
            answer = m_items.place(std::move(item), position);
            if (m_alertRules.newItemAlerts(added->title()))
                added->setAlerting(true);
        }
        // A merged copy goes here, still under the locks: its destructor releases its script item.
        item.reset();
    }
    itemsChanged();
    markChanged();
    return answer;
}

void TeskDocument::restoreItem(std::unique_ptr<TeskItem> item)
{
    m_items.restore(std::move(item));
}

void TeskDocument::removeItem(int index, ItemRemoval removal)
{
    // A negative index, or one that removeVisible refuses, changes nothing and notifies nobody.
    if (index < 0 || !m_items.removeVisible(static_cast<uint32_t>(index), removal == ItemRemoval::Permanently))
        return;
    itemsChanged();
    markChanged();
}

void TeskDocument::clearItems(ItemRemoval removal)
{
    m_items.clear(removal == ItemRemoval::Permanently);
    itemsChanged();
    markChanged();
}

void TeskDocument::requestPurge(ItemRemoval removal)
{
    // The mode is written before the request flag and purge takes the flag before the mode, so a
    // purge that sees a request also sees its mode.
    m_purgePermanently = removal == ItemRemoval::Permanently;
    m_purgeRequested = true;
}

void TeskDocument::purge(uint32_t now, uint32_t days)
{
    ItemList::PurgeRequest request = ItemList::PurgeRequest::None;
    if (m_purgeRequested.exchange(false))
        request = m_purgePermanently.exchange(false) ? ItemList::PurgeRequest::Permanently
                                                     : ItemList::PurgeRequest::KeepRemoved;
    // The list's purge runs even with no request, given now and days; only when it reports a
    // change are tile and store told.
    if (m_items.purge(request, now, days)) {
        itemsChanged();
        markChanged();
    }
}

std::string TeskDocument::pathInFolder(std::string_view folder, std::string_view name)
{
    std::string path = std::string(folder) + std::string(name);
    // The exact path wins. Otherwise the folder is searched for a name equal up to ASCII case, so
    // news.tesk finds News.TESK. With no match, or a folder that cannot be listed, the exact path
    // is answered.
    if (fileExists(path))
        return path;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder), error)) {
        std::string found = entry.path().filename().string();
        if (found.size() == name.size()
            && std::equal(found.begin(), found.end(), name.begin(),
                [](char a, char b) { return lowerAscii(a) == lowerAscii(b); }))
            return std::string(folder) + found;
    }
    return path;
}

bool TeskDocument::loadFile(std::string_view teskFolder)
{
    std::string path = pathInFolder(teskFolder, m_fileName);
    TextBuffer text;
    // A file still being copied into the folder lacks its end tag for a while.
    for (int read = 1; read <= 5; ++read) {
        text = TextBuffer();
        if (readWholeFile(path, text) && text.find("</tesk>") >= 0)
            break;
        if (read < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::unique_ptr<MarkupNode> root = parseMarkup(text);
    // Only a parse failure answers false; missing tags fall back to defaults below.
    if (!root)
        return false;

    std::optional<std::string> script = root->textAt(TagId::teskscript);
    m_ownScript = script.has_value();
    // m_ownScript tells whether the file brought its own script.
    m_scriptText = script ? std::move(script) : std::optional<std::string>(DefaultScript);
    if (m_refreshRunner)
        m_refreshRunner->scriptTextChanged();
    std::optional<std::string> icon;
    {
        std::lock_guard guard(m_textLock);
        m_contentSource = root->textAt({ TagId::locations, TagId::contentsource });
        m_referrer = root->textAt({ TagId::setup, TagId::referer });
        m_defaultLink = root->textAt({ TagId::locations, TagId::defaultlink });
        // The file has one text for both: shown while loading and when there are no items.
        std::optional<std::string> loading = root->textAt({ TagId::messages, TagId::loading });
        m_loadingText = loading.value_or("Loading...");
        m_noDataText = loading.value_or("No Data.");
        // Without a title, the file name is shown.
        m_title = root->textAt({ TagId::identity, TagId::title }).value_or(m_fileName);
        m_teskLocation = root->textAt({ TagId::locations, TagId::tesklocation });
        m_version = root->textAt({ TagId::identity, TagId::version });
        m_description = root->textAt({ TagId::identity, TagId::description });
        m_copyright = root->textAt({ TagId::identity, TagId::copyright });
        m_iconUrl = root->textAt({ TagId::locations, TagId::icon });
        m_bannerUrl = root->textAt({ TagId::locations, TagId::banner });
        icon = m_iconUrl;
    }
    // Read through intInRange with bounds 1 and 50000 and DefaultRefreshMinutes as default.
    m_refreshMinutes = static_cast<uint32_t>(
        root->intInRange(1, 50000, DefaultRefreshMinutes, { TagId::setup, TagId::refresh }));
    IconSlot& slotA = m_pictures->iconSlot(IconSlotId::A);
    // Slot A loads the file's icon only when empty, so an icon already there is kept; the banner
    // loads again on every call.
    if (icon && slotA.isEmpty())
        slotA.loadUrl(*icon);
    if (std::optional<std::string> banner = bannerUrl())
        m_pictures->banner().load(*banner);
    repaint();
    return true;
}

bool TeskDocument::isOnline() const
{
    return !m_collection || m_collection->isOnline();
}

void TeskDocument::tick(uint32_t now, uint32_t clockMs)
{
    TileView* tile = m_tile;
    bool queued = tickFindsQueuedJobs();

    // The job that just ran has left an empty queue.
    if (m_justRan && !queued)
        m_justRan = false;

    // The tile animates the alert.
    if (m_alerting && tile)
        tile->repaint();

    // The refresh countdown.
    int32_t countdown = m_countdown;
    // Countdown 0 is idle. Once the period has passed and the collection is online, a countdown of
    // 5 starts and lastRefresh moves to now so this cannot fire again. For example, 30 minutes
    // after a refresh at 1000 means now above 2800. A Tesk never refreshed, with lastRefresh 0, is
    // not started from here.
    if (countdown == 0) {
        uint32_t last = m_lastRefresh;
        // The time first: asking the collection whether it is online is the dearer read.
        if (last != 0 && uint64_t(last) + uint64_t(m_refreshMinutes) * 60 < now && isOnline()) {
            m_countdown = 5;
            m_lastRefresh = now;
        }
    } else if (countdown > 1) {
        // Compare-exchange keeps a countdown set meanwhile by another thread, such as
        // cancelRefresh or setCountdown, in place.
        m_countdown.compare_exchange_strong(countdown, countdown - 1);
    } else if (countdown == 1 && isOnline()) {
        // At 1 the refresh starts; offline, the countdown waits at 1 until the collection is
        // online.
        m_countdown = 0;
        if (startRefresh())
            queued = true;
        if (tile)
            tile->repaint();
    }

    // The click the tile recorded. Read before it is taken: a write at every tick would take
    // the document's memory from the thread that reads it.
    int32_t click = m_pendingClick.load() == NoClick ? NoClick : m_pendingClick.exchange(NoClick);
    // TitleClick opens the default link; a nonnegative click is a visible item's index, looked up
    // under the item lock.
    if (click == TitleClick) {
        if (std::optional<std::string> link = defaultLink())
            openLink(*link);
    } else if (click >= 0) {
        std::lock_guard visible(m_items.itemLock());
        if (TeskItem* item = m_items.visible().at(static_cast<uint32_t>(click)))
            item->activate();
    }

    // What the tile shows of the refresh: waiting while the countdown runs or a job waits,
    // running while a job evaluates, running long after 20 seconds of it.
    Activity activity = Activity::Idle;
    if (queued || m_countdown != 0) {
        activity = Activity::Waiting;
        // For example, an evaluation started at 100 reads RunningLong at now 121 but still Running
        // at 120.
        std::optional<uint32_t> started = queued ? m_refreshRunner->evaluationStart() : std::nullopt;
        if (started)
            activity = int64_t(now) - int64_t(*started) > 20 ? Activity::RunningLong : Activity::Running;
    }
    // Read before the exchange, so unchanged ticks write nothing; a change repaints the tile.
    if (m_activity.load() != activity && m_activity.exchange(activity) != activity && tile)
        tile->repaint();
    if (m_queuedAtTick.load(std::memory_order_relaxed) != queued)
        m_queuedAtTick.store(queued, std::memory_order_relaxed);

    // The tile's own animations.
    if (tile)
        tile->tick(now, clockMs);
}

bool TeskDocument::needsEveryTick() const
{
    TileView* tile = m_tile;
    // A pending countdown, click, alert, just-run job, non-idle activity, queued job or tile
    // animation keeps the ticker waking each tick.
    return m_countdown != 0 || m_pendingClick != NoClick || m_alerting || m_justRan
        || m_activity != Activity::Idle || hasQueuedScriptJobs() || (tile && tile->needsTicks());
}

uint32_t TeskDocument::refreshDueTime() const
{
    const uint32_t last = m_lastRefresh;
    // 0 means no refresh due by time: never refreshed, a countdown running, offline, or beyond 32
    // bits.
    if (last == 0 || m_countdown != 0 || !isOnline())
        return 0;
    // The tick starts the refresh once the period has passed by a whole second.
    const uint64_t due = uint64_t(last) + uint64_t(m_refreshMinutes) * 60 + 1;
    // For example, last 1000 and 30 minutes give 2801, the first second at which tick's strict
    // comparison holds.
    return due > UINT32_MAX ? 0 : static_cast<uint32_t>(due);
}

void TeskDocument::tickSoon() const
{
    if (Ticker* ticker = m_services.ticker)
        ticker->wake();
}

bool TeskDocument::startRefresh()
{
    {
        std::lock_guard visible(m_items.itemLock());
        std::lock_guard removed(m_items.removed().lock());
        // Removed items lose their fresh mark, and visible items lose their alerts unless the
        // document itself is still alerting.
        for (TeskItem* item : m_items.removed().snapshot())
            item->setFresh(false);
        if (!m_alerting) {
            for (TeskItem* item : m_items.visible().snapshot())
                item->setAlerting(false);
        }
    }
    // Without a runner nothing is queued, and false tells tick that no job waits.
    if (!m_refreshRunner)
        return false;
    m_refreshRunner->queueRefresh();
    // Raising the hint after queuing lets the next tick find the job.
    m_runnerMayHaveJobs.store(true);
    return true;
}

void TeskDocument::setRefreshRunner(std::unique_ptr<RefreshRunner> runner)
{
    m_refreshRunner = std::move(runner);
    m_runnerMayHaveJobs.store(true);
}

void TeskDocument::queueLoad()
{
    if (m_refreshRunner) {
        m_refreshRunner->queueLoad();
        m_runnerMayHaveJobs.store(true);
    }
}

bool TeskDocument::tickFindsQueuedJobs()
{
    // The hint is taken down before the queue is asked: a job queued meanwhile raises it again
    // after it is in the queue, so the next tick sees it.
    if (!m_runnerMayHaveJobs.load(std::memory_order_relaxed) || !m_runnerMayHaveJobs.exchange(false))
        return false;
    if (!hasQueuedScriptJobs())
        return false;
    // Jobs remain, so the hint goes up again for the next tick.
    m_runnerMayHaveJobs.store(true);
    return true;
}

void TeskDocument::cancelRefresh()
{
    if (m_refreshRunner)
        m_refreshRunner->cancelRefresh();
    // The countdown and activity go idle at once instead of at the next tick.
    m_countdown = 0;
    m_activity = Activity::Idle;
    repaint();
}

void TeskDocument::refreshFinished(bool succeeded)
{
    auto now = static_cast<uint32_t>(std::time(nullptr));
    if (succeeded) {
        m_fresh = true;
        // A success marks the Tesk fresh and purges with the collection's auto-remove days, or
        // with the default settings' days when detached.
        m_lastRefresh = now;
        purge(now,
            m_collection ? m_collection->settings().autoRemoveDays : CollectionSettings().autoRemoveDays);
    } else {
        // A failure soon after a success keeps the Tesk fresh.
        if (m_lastRefresh != 0 && now - m_lastRefresh > 150)
            m_fresh = false;
        // lastRefresh moves to now either way, so the next period counts from the failure. For
        // example, after a success at 1000, a failure at 1100 keeps the Tesk fresh but one at 1200
        // does not.
        m_lastRefresh = now;
    }
}
