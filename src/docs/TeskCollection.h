#pragma once

#include "core/LockedList.h"
#include "core/Ticker.h"
#include "docs/CollectionHost.h"
#include "docs/CollectionSettings.h"
#include "docs/FolderWatchJob.h"
#include "docs/Forward.h"
#include "docs/RefreshRunner.h"
#include "docs/StateEntryWriter.h"
#include "docs/TeskDocument.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class MarkupNode;
class MarkupWriter;
class StateStore;

// Every installed Tesk: its document and its tile. Keeps the set of Tesks equal to the Tesk
// files in the Tesk folder, writes their state entries into the preferences file, and runs
// the per-tick work of all Tesks. Lock order: the tiles list before the Tesks list.
class TeskCollection final : public TickerClient, public StateEntryWriter, public FolderWatchListener
{
public:
    // Reads its values from the store and registers with it as the writer of the Tesk entries.
    // Without a host it runs headless and on line, without tiles; without a store it keeps
    // nothing; every document it makes gets a runner from the factory (none: no script runs)
    // and the services (the folder watch, disposal and the documents' work run on the pool, the
    // collection ticks on the ticker; without them the folder is not watched and nothing ticks).
    TeskCollection(CollectionHost*, std::string rootFolder, StateStore*, RefreshRunnerFactory = {},
        EngineServices services = {});
    ~TeskCollection() override;
    TeskCollection(const TeskCollection&) = delete;
    TeskCollection& operator=(const TeskCollection&) = delete;

    // Restores the Tesks of the preferences file, adds those only in the folder, starts the
    // folder watch and joins the ticker.
    void load();
    // Removes the Tesks whose file is gone and adds one for every new file.
    void syncFolder();
    void folderChanged() override { syncFolder(); }

    TeskDocument* addTesk(std::string fileName);
    TeskDocument* restoreEntry(const MarkupNode& entry, StateFormat);
    // Removes the Tesk and deletes its file unless another Tesk uses it.
    void removeTesk(int index);
    // Removes the Tesk, keeping its file, and adds it again fresh.
    void reloadTesk(int index);
    // Stops the document's script and deletes tile and document; runs on a kind-2 worker.
    static void dispose(std::unique_ptr<TeskDocument>, std::unique_ptr<TileView>);

    void showTile(int index, bool shown);
    // Goes on line and lets every Tesk refresh at its next tick.
    void refreshAll();
    void cancelAll();
    void clearAlerts();
    bool anyAlerting() const;
    void setActiveTile(TileView* tile) { m_activeTile = tile; }

    int count() const { return static_cast<int>(m_tesks.count()); }
    TeskDocument* at(int index) const;
    int indexOf(const TeskDocument*) const;
    TileView* tileOf(const TeskDocument*) const;
    // Calls visit for every Tesk in order, holding the lists' locks (no Tesk goes meanwhile);
    // visit may take a document's item lock but must not wait for another thread.
    void forEachTesk(const std::function<void(TeskDocument&)>& visit) const;

    void tick(uint32_t now, uint32_t clockMs) override;
    // Every tick while a Tesk needs it or the tray still shows an alert or a refresh; else until
    // the earliest refresh due by time or the next whole minute (the timed save).
    uint32_t msUntilNextTick(uint32_t now, uint32_t clockMs) const override;
    // Every Tesk's state entry, each followed by a line end; the active tile's Tesk last.
    void writeEntries(MarkupWriter&, int indent) const override;

    CollectionSettings& settings() { return m_settings; }
    const CollectionSettings& settings() const { return m_settings; }
    void setAutoRemoveDays(uint8_t days);

    const std::string& rootFolder() const { return m_rootFolder; }
    const EngineServices& services() const { return m_services; }
    // Root folder + "/mytesks/".
    std::string teskFolder() const;
    CollectionHost* host() const { return m_host; }
    bool isOnline() const { return !m_host || m_host->isOnline(); }
    void openLink(std::string_view link) const
    {
        if (m_host)
            m_host->openLink(link);
    }

    // The tray tooltip for that many alerting Tesks.
    static std::string alertTooltip(int alertCount);
    int glowLevel() const { return m_glowLevel; }

    // Marks the state store changed (its documents do so through here). Any thread.
    void markChanged() const;

private:
    // Gives the document its tile and appends both.
    TeskDocument* attach(std::unique_ptr<TeskDocument>);
    // Takes the Tesk at the index out of both lists; false when there is none.
    bool detach(int index, TeskDocument*&, TileView*&);
    void postDisposal(TeskDocument*, TileView*);
    void stepAlertAnimation(int alertCount);

    CollectionHost* m_host;
    std::string m_rootFolder;
    StateStore* m_store;
    const EngineServices m_services;
    RefreshRunnerFactory m_runnerFactory;
    CollectionSettings m_settings;

    LockedList<TileView> m_tiles;
    LockedList<TeskDocument> m_tesks;
    std::atomic<TileView*> m_activeTile { nullptr };
    std::mutex m_syncLock;
    std::atomic<int> m_restoredCount { 0 };
    std::shared_ptr<FolderWatchJob::Control> m_folderWatch;
    bool m_ticking { false };

    // Touched only by the ticker thread.
    int m_shownAlertCount { -1 };
    bool m_shownRefreshing { true };
    int m_blinkCountdown { 20 };
    int m_glowLevel { 0 };
    bool m_glowFalling { false };
};
