/*
 * Keeps the installed Tesks as two locked lists, documents and their tiles, always locking the
 * tiles first. load restores entries from the state store, then syncFolder matches the list to the
 * files in the Tesk folder, adding through addTesk and removing through removeTesk. Every new
 * document passes through attach, which gives it a runner and a tile. Every removed one passes
 * through detach and postDisposal, which stops its script on a background job. The ticker drives
 * tick, which ticks each document under the locks and then updates the tray's alert count, refresh
 * state and glow, while msUntilNextTick tells the ticker how long it may sleep.
 */
#include "docs/TeskCollection.h"

#include "core/Files.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "core/Ticker.h"
#include "docs/CollectionHost.h"
#include "docs/FolderWatchJob.h"
#include "docs/StateStore.h"
#include "docs/TeskDocument.h"
#include "docs/TeskRestoreOrder.h"
#include "docs/TeskStateCodec.h"
#include "docs/TileView.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Deletes a removed Tesk in the background: stopping its script may take a while.
class DisposalJob final : public Job
{
public:
    // run ends by deleting the job, so it runs once and nothing else may delete it.
    DisposalJob(std::unique_ptr<TeskDocument> document, std::unique_ptr<TileView> tile)
        : m_document(std::move(document))
        , m_tile(std::move(tile))
    { }
    void run() override
    {
        TeskCollection::dispose(std::move(m_document), std::move(m_tile));
        delete this;
    }
    JobKind kind() const override { return JobKind::Background; }

private:
    std::unique_ptr<TeskDocument> m_document;
    std::unique_ptr<TileView> m_tile;
};

}

TeskCollection::TeskCollection(CollectionHost* host, std::string rootFolder, StateStore* store,
    RefreshRunnerFactory runnerFactory, EngineServices services)
    : m_host(host)
    , m_rootFolder(std::move(rootFolder))
    , m_store(store)
    , m_services(services)
    , m_runnerFactory(std::move(runnerFactory))
{
    if (m_store) {
        m_store->readCollectionKeys(m_settings);
        // Registers m_settings and this collection with the store; the destructor undoes this with
        // nulls.
        m_store->setCollection(&m_settings, this);
    }
}

TeskCollection::~TeskCollection()
{
    // The folder watch is stopped and the ticker left before the lists are emptied, since
    // folderChanged and tick both walk them.
    if (m_folderWatch)
        m_folderWatch->stop();
    if (Ticker* ticker = m_services.ticker; ticker && m_ticking)
        ticker->remove(this);
    if (m_store)
        m_store->setCollection(nullptr, nullptr);
    // Both lists are emptied under their locks, then each document is disposed here on the calling
    // thread, with the tile it pointed to taken into ownership alongside it.
    std::vector<TeskDocument*> documents;
    {
        std::lock_guard tiles(m_tiles.lock());
        std::lock_guard tesks(m_tesks.lock());
        documents = m_tesks.snapshot();
        m_tesks.clear();
        m_tiles.clear();
    }
    for (TeskDocument* document : documents) {
        std::unique_ptr<TileView> tile(document->tile());
        document->setTile(nullptr);
        dispose(std::unique_ptr<TeskDocument>(document), std::move(tile));
    }
}

std::string TeskCollection::teskFolder() const
{
    return m_rootFolder + "/mytesks/";
}

void TeskCollection::markChanged() const
{
    if (m_store)
        m_store->markChanged();
}

void TeskCollection::setAutoRemoveDays(uint8_t days)
{
    m_settings.autoRemoveDays = days;
}

TeskDocument* TeskCollection::at(int index) const
{
    // A negative index answers null instead of being cast to a huge unsigned index.
    return index < 0 ? nullptr : m_tesks.at(static_cast<uint32_t>(index));
}

int TeskCollection::indexOf(const TeskDocument* document) const
{
    return m_tesks.indexOf(document);
}

TileView* TeskCollection::tileOf(const TeskDocument* document) const
{
    return document ? document->tile() : nullptr;
}

void TeskCollection::forEachTesk(const std::function<void(TeskDocument&)>& visit) const
{
    std::lock_guard tiles(m_tiles.lock());
    std::lock_guard tesks(m_tesks.lock());
    const uint32_t count = m_tesks.count();
    for (uint32_t i = 0; i < count; ++i)
        visit(*m_tesks.at(i));
}

void TeskCollection::load()
{
    // The entries whose file is still there come back, then the folder scan adds the rest.
    if (m_store) {
        StateFormat format = m_store->isEarlierVersion() ? StateFormat::Earlier : StateFormat::Current;
        // Only entries that TeskRestoreOrder::restores accepts against the current file list come
        // back; syncFolder then removes and adds the difference.
        const std::vector<std::string> files = TeskRestoreOrder::teskFiles(teskFolder());
        m_store->forEachEntry([&](const MarkupNode& entry) {
            if (TeskRestoreOrder::restores(entry, files))
                restoreEntry(entry, format);
        });
    }
    syncFolder();
    m_folderWatch = FolderWatchJob::start(m_rootFolder + "/mytesks", this, m_services.jobPool);
    if (Ticker* ticker = m_services.ticker) {
        ticker->add(this);
        m_ticking = true;
    }
}

TeskDocument* TeskCollection::attach(std::unique_ptr<TeskDocument> owned)
{
    // Ownership is released at once: from here the Tesks list holds the document, and the tiles
    // list holds its tile.
    TeskDocument* document = owned.release();
    document->setCollection(this);
    // A runner the document already has is kept; the factory only fills in a missing one.
    if (m_runnerFactory && !document->refreshRunner())
        document->setRefreshRunner(m_runnerFactory(*document));
    std::unique_ptr<TileView> tile = m_host ? m_host->createTile(*document) : nullptr;
    document->setTile(tile.get());
    // The locks are taken only for the appends, tiles first as everywhere.
    std::lock_guard tiles(m_tiles.lock());
    std::lock_guard tesks(m_tesks.lock());
    m_tesks.append(document);
    if (tile)
        m_tiles.append(tile.release());
    return document;
}

TeskDocument* TeskCollection::restoreEntry(const MarkupNode& entry, StateFormat format)
{
    std::unique_ptr<TeskDocument> restored
        = TeskStateCodec::read(entry, format, teskFolder(), currentTime(), m_services);
    if (!restored)
        return nullptr;
    // An entry without a visible flag counts as shown.
    bool shown = entry.boolAt(true, TagId::visible);
    restored->setShownWithoutTile(shown);
    TeskDocument* document = attach(std::move(restored));
    if (TileView* tile = document->tile()) {
        tile->layoutItems();
        TileLayout layout = document->layout();
        // A saved position is used only when both saved sizes are nonzero; a tile narrower than 5
        // or lower than 2 is drawn small.
        if (layout.nw && layout.nh)
            tile->placeAtSavedPosition();
        else
            tile->placeOnFreeArea();
        tile->setSmall(layout.nw < 5 || layout.nh < 2);
        tile->setAlwaysOnTop(m_host->alwaysOnTop());
        tile->setAlpha(m_host->alpha());
        tile->setShown(shown);
    }
    bool loaded = document->loadFile(teskFolder());
    if (m_host)
        m_host->teskRowAdded(indexOf(document), loaded ? document->title() : "error loading tesk", shown);
    document->queueLoad();
    if (m_host)
        m_host->bringToFront();
    int restoredCount = ++m_restoredCount;
    // This staggers the first refreshes of restored Tesks. With restoredCount 3, max gives 8, so
    // 8*5+10 = 50, doubled to 100, plus 0 to 39, which means 100 to 139 ticks.
    if (isOnline())
        document->setCountdown(std::rand() % 40 + (std::max(restoredCount, 8) * 5 + 10) * 2);
    return document;
}

TeskDocument* TeskCollection::addTesk(std::string fileName)
{
    if (m_host)
        m_host->restoreIfMinimised();
    TeskDocument* document = attach(std::make_unique<TeskDocument>(std::move(fileName), m_services));

    // The new Tesk takes the sizes of the nearest earlier one.
    {
        std::lock_guard tiles(m_tiles.lock());
        std::lock_guard tesks(m_tesks.lock());
        // Walks back from the new Tesk's index. With a host, Tesks without a tile are skipped, so
        // isSmall below always has a tile to read; without a host the previous Tesk is used.
        for (int i = indexOf(document) - 1; i >= 0; --i) {
            TeskDocument* earlier = at(i);
            if (m_host && !earlier->tile())
                continue;
            TileLayout sizes = earlier->layout();
            TileLayout layout = document->layout();
            layout.nw = sizes.nw;
            layout.nh = sizes.nh;
            layout.zw = sizes.zw;
            layout.zh = sizes.zh;
            document->setLayout(layout);
            if (TileView* tile = document->tile())
                tile->setSmall(earlier->tile()->isSmall());
            break;
        }
    }
    if (TileView* tile = document->tile()) {
        tile->placeOnFreeArea();
        tile->setAlwaysOnTop(m_host->alwaysOnTop());
        tile->setAlpha(m_host->alpha());
        tile->setShown(true);
    }
    bool loaded = document->loadFile(teskFolder());
    if (m_host)
        m_host->teskRowAdded(indexOf(document), loaded ? document->title() : "error!", true);
    document->queueLoad();
    if (m_host)
        m_host->bringToFront();
    // New Tesks refresh after 100 to 199 ticks when online.
    if (isOnline())
        document->setCountdown(std::rand() % 100 + 100);
    markChanged();
    return document;
}

void TeskCollection::syncFolder()
{
    // One scan at a time: the folder watch and the user-interface thread may both ask.
    std::lock_guard sync(m_syncLock);
    if (m_host)
        m_host->setTrayBusy(true);
    const std::vector<std::string> names = TeskRestoreOrder::teskFiles(teskFolder());

    std::vector<TeskDocument*> gone;
    std::vector<std::string> added;
    {
        std::lock_guard tiles(m_tiles.lock());
        std::lock_guard tesks(m_tesks.lock());
        std::vector<TeskDocument*> documents = m_tesks.snapshot();
        std::vector<std::string> documentFiles;
        // binary_search needs names sorted; a document whose file name is not among them is
        // collected as gone.
        for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
            if (!std::binary_search(names.begin(), names.end(), (*it)->fileName()))
                gone.push_back(*it);
        }
        for (const TeskDocument* document : documents)
            documentFiles.push_back(document->fileName());
        added = TeskRestoreOrder::filesWithoutTesk(names, documentFiles);
    }
    // Files are read without holding the lists' locks, so that ticks go on meanwhile.
    for (TeskDocument* document : gone) {
        // The index is looked up again because each removal shifts the ones after it, and a Tesk
        // already gone answers -1 and is skipped.
        int index = indexOf(document);
        if (index >= 0)
            removeTesk(index);
    }
    for (std::string& name : added)
        addTesk(std::move(name));
    if (m_host)
        m_host->setTrayBusy(false);
}

bool TeskCollection::detach(int index, TeskDocument*& document, TileView*& tile)
{
    std::lock_guard tiles(m_tiles.lock());
    std::lock_guard tesks(m_tesks.lock());
    document = at(index);
    if (!document)
        return false;
    tile = document->tile();
    if (tile) {
        tile->setShown(false);
        m_tiles.remove(tile);
    }
    TileView* expected = tile;
    // The active tile is cleared only if it is this Tesk's tile, so writeEntries no longer holds a
    // removed Tesk back for last.
    m_activeTile.compare_exchange_strong(expected, nullptr);
    m_tesks.removeAt(static_cast<uint32_t>(index));
    if (m_host)
        m_host->teskRowRemoved(index);
    return true;
}

void TeskCollection::removeTesk(int index)
{
    TeskDocument* document;
    TileView* tile;
    {
        std::lock_guard tiles(m_tiles.lock());
        std::lock_guard tesks(m_tesks.lock());
        if (!detach(index, document, tile))
            return;
        // This runs after detach, so the removed Tesk is not counted: the file is deleted only
        // when no remaining Tesk has the same name.
        bool shared = false;
        for (TeskDocument* other : m_tesks.snapshot())
            shared = shared || other->fileName() == document->fileName();
        if (!shared)
            deleteFile(TeskDocument::pathInFolder(teskFolder(), document->fileName()));
    }
    if (m_host)
        m_host->layoutMainWindow();
    markChanged();
    postDisposal(document, tile);
}

void TeskCollection::reloadTesk(int index)
{
    TeskDocument* document;
    TileView* tile;
    if (!detach(index, document, tile))
        return;
    if (m_host)
        m_host->layoutMainWindow();
    markChanged();
    postDisposal(document, tile);
    // The file stays, so this scan finds it without a Tesk and adds it again through addTesk.
    syncFolder();
}

void TeskCollection::postDisposal(TeskDocument* document, TileView* tile)
{
    std::unique_ptr<TeskDocument> ownedDocument(document);
    std::unique_ptr<TileView> ownedTile(tile);
    // The document loses its tile and collection before it leaves, so later repaint and
    // markChanged calls from it reach neither.
    ownedDocument->setTile(nullptr);
    ownedDocument->setCollection(nullptr);
    // Without a pool, disposal runs on the caller's thread, including stopping the script.
    if (JobPool* pool = m_services.jobPool)
        pool->post(new DisposalJob(std::move(ownedDocument), std::move(ownedTile)));
    else
        dispose(std::move(ownedDocument), std::move(ownedTile));
}

void TeskCollection::dispose(std::unique_ptr<TeskDocument> document, std::unique_ptr<TileView> tile)
{
    if (!document)
        return;
    if (RefreshRunner* runner = document->refreshRunner())
        runner->stopAllJobs();
    // The document first: its destruction waits for a job still ending, which may repaint
    // through a tile pointer it took before the document was detached.
    document.reset();
    tile.reset();
}

void TeskCollection::showTile(int index, bool shown)
{
    TeskDocument* document = at(index);
    if (!document)
        return;
    if (TileView* tile = document->tile()) {
        // A tile about to be shown is first placed on a free area.
        if (shown)
            tile->placeOnFreeArea();
        tile->setShown(shown);
    }
    document->setShownWithoutTile(shown);
    markChanged();
}

void TeskCollection::refreshAll()
{
    if (m_host)
        m_host->setOnline(true);
    // Countdown 1 makes the next tick start the refresh if the collection is online.
    for (TeskDocument* document : m_tesks.snapshot())
        document->setCountdown(1);
}

void TeskCollection::cancelAll()
{
    for (TeskDocument* document : m_tesks.snapshot())
        document->cancelRefresh();
}

bool TeskCollection::anyAlerting() const
{
    for (TeskDocument* document : m_tesks.snapshot()) {
        if (document->alerting())
            return true;
    }
    return false;
}

void TeskCollection::clearAlerts()
{
    std::lock_guard tiles(m_tiles.lock());
    std::lock_guard tesks(m_tesks.lock());
    for (TeskDocument* document : m_tesks.snapshot()) {
        // Only the document's flag is cleared, and the tile is repainted so it no longer draws the
        // alert.
        document->setAlerting(false);
        if (TileView* tile = document->tile())
            tile->repaint();
    }
}

std::string TeskCollection::alertTooltip(int alertCount)
{
    if (alertCount <= 0)
        return "Varnhold Nimbrel - No Alerts";
    // A count of 1 gives "1 Alert Active" and 3 gives "3 Alerts Active", after the fixed prefix.
    char text[64];
    std::snprintf(
        text, sizeof text, "Varnhold Nimbrel - %d Alert%s Active", alertCount, alertCount > 1 ? "s" : "");
    return text;
}

void TeskCollection::tick(uint32_t now, uint32_t clockMs)
{
    if (Process::shuttingDown)
        return;
    int alertCount = 0;
    bool anyQueued = false;
    {
        std::lock_guard tiles(m_tiles.lock());
        std::lock_guard tesks(m_tesks.lock());
        // Walked in place under the lock: a tick allocates nothing.
        const uint32_t count = m_tesks.count();
        for (uint32_t i = 0; i < count; ++i) {
            // Shutdown is checked for each Tesk too, and it leaves without touching the tray.
            if (Process::shuttingDown)
                return;
            TeskDocument* document = m_tesks.at(i);
            document->tick(now, clockMs);
            if (document->alerting())
                ++alertCount;
            if (!anyQueued && document->hadQueuedJobsAtTick())
                anyQueued = true;
        }
    }
    // m_shownAlertCount starts at -1, so the first tick always sets the tooltip.
    if (alertCount != m_shownAlertCount) {
        m_shownAlertCount = alertCount;
        if (m_host)
            m_host->setTrayTooltip(alertTooltip(alertCount));
    }
    if (m_host)
        m_host->setRefreshing(anyQueued);
    m_shownRefreshing = anyQueued;
    stepAlertAnimation(alertCount);
    if (m_store)
        m_store->saveIfDue(now);
}

uint32_t TeskCollection::msUntilNextTick(uint32_t now, uint32_t) const
{
    if (Process::shuttingDown)
        return Ticker::notNeeded;
    // The tray's alert animation and refresh state end at a tick of their own; the timed save
    // looks at every tick of the first second of a minute.
    if (m_shownAlertCount != 0 || m_shownRefreshing || now % 60 == 0)
        return 0;
    // The next whole minute: for example, now 125 gives 180. Any Tesk with an earlier refresh due
    // by time lowers it.
    uint32_t due = (now / 60 + 1) * 60;
    {
        std::lock_guard tiles(m_tiles.lock());
        std::lock_guard tesks(m_tesks.lock());
        const uint32_t count = m_tesks.count();
        for (uint32_t i = 0; i < count; ++i) {
            const TeskDocument* document = m_tesks.at(i);
            if (document->needsEveryTick())
                return 0;
            if (uint32_t refreshDue = document->refreshDueTime(); refreshDue != 0)
                due = std::min(due, refreshDue);
        }
    }
    return msUntilTime(due);
}

void TeskCollection::stepAlertAnimation(int alertCount)
{
    if (alertCount <= 0) {
        if (m_host)
            m_host->resetTrayAnimation();
        return;
    }
    // After an initial 20 ticks, the glow steps once every 2 ticks from 0 up to 14 and back. A
    // full cycle is 28 steps, or 56 ticks, and the tray animation advances on even levels. The
    // countdown is not reset when alerts stop.
    if (--m_blinkCountdown > 0)
        return;
    m_blinkCountdown = 2;
    m_glowLevel += m_glowFalling ? -1 : 1;
    if (m_glowLevel >= 14)
        m_glowFalling = true;
    else if (m_glowLevel <= 0)
        m_glowFalling = false;
    if (m_host) {
        m_host->setGlowLevel(m_glowLevel);
        if (m_glowLevel % 2 == 0)
            m_host->advanceTrayAnimation();
    }
}

void TeskCollection::writeEntries(MarkupWriter& writer, int indent) const
{
    std::lock_guard tesks(m_tesks.lock());
    // Read once, so the Tesk held back for last stays the same throughout the loop.
    TileView* active = m_activeTile;
    TeskDocument* last = nullptr;
    for (TeskDocument* document : m_tesks.snapshot()) {
        // Only the first Tesk with the active tile is held back.
        if (active && document->tile() == active && !last) {
            last = document;
            continue;
        }
        TeskStateCodec::write(*document, writer, indent);
        writer.newline();
    }
    // The active Tesk is restored last at the next start, and so ends up above the others.
    if (last) {
        TeskStateCodec::write(*last, writer, indent);
        writer.newline();
    }
}
