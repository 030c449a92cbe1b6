/*
 * Turns Tesks that newly start alerting into one gathered desktop notification. tick, driven by
 * the ticker, compares each pass's alerting Tesks with the previous pass and queues the newcomers
 * in m_batch; once the first has waited GatherMs, compose builds a summary of their titles and a
 * body of item headlines, and send hands it to the toolkit's thread. m_told remembers, per Tesk,
 * the items already shown, so a later notification lists only new ones. Clicking the notification
 * calls activate, which clicks the first headlined item or brings the window forward.
 */
#include "presentation/AlertNotifier.h"

#include "docs/TeskCollection.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "presentation/ApplicationActions.h"
#include "toolkit/DesktopNotifications.h"
#include "toolkit/Toolkit.h"

#include <algorithm>
#include <mutex>

namespace {

bool contains(const std::vector<const TeskDocument*>& list, const TeskDocument* document)
{
    return std::find(list.begin(), list.end(), document) != list.end();
}

}

AlertNotifier::AlertNotifier(TeskCollection& collection, DesktopNotifications& notifications, Toolkit& toolkit,
    ApplicationActions& actions, std::function<bool()> enabled)
    : m_collection(collection)
    , m_notifications(notifications)
    , m_toolkit(toolkit)
    , m_actions(actions)
    , m_enabled(std::move(enabled))
{ }

void AlertNotifier::tick(uint32_t, uint32_t clockMs)
{
    std::vector<const TeskDocument*> alerting;
    // Only Tesks told of before need looking for among all (those that went are forgotten).
    const bool toldAny = !m_told.empty();
    std::vector<const TeskDocument*> all;
    m_collection.forEachTesk([&](TeskDocument& document) {
        if (toldAny)
            all.push_back(&document);
        if (!document.alerting())
            return;
        alerting.push_back(&document);
        // The first pass only records what is alerting: Tesks already alerting when watching
        // begins are never announced.
        if (m_looked && !contains(m_alerting, &document) && !contains(m_batch, &document)) {
            if (m_batch.empty())
                m_batchStart = clockMs;
            m_batch.push_back(&document);
        }
    });
    m_alerting = std::move(alerting);
    m_looked = true;
    if (toldAny)
        std::erase_if(m_told, [&](const auto& entry) { return !contains(all, entry.first); });
    // The batch waits GatherMs from its first Tesk, so Tesks that start alerting close together
    // share one notification; a batch whose Tesks all stopped composes an empty summary and is
    // dropped unsent.
    if (!m_batch.empty() && clockMs - m_batchStart >= GatherMs) {
        Notification notification = compose();
        m_batch.clear();
        if (!notification.summary.empty())
            send(std::move(notification));
    }
}

uint32_t AlertNotifier::msUntilNextTick(uint32_t, uint32_t clockMs) const
{
    // Zero before the first pass asks for a tick at once; with nothing gathering no tick is
    // needed.
    if (!m_looked)
        return 0;
    if (m_batch.empty())
        return Ticker::notNeeded;
    // Unsigned subtraction keeps the elapsed time right even when the millisecond clock wraps past
    // its 32-bit limit.
    const uint32_t gathered = clockMs - m_batchStart;
    return gathered >= GatherMs ? 0 : GatherMs - gathered;
}

AlertNotifier::Notification AlertNotifier::compose()
{
    Notification notification;
    std::vector<std::string> headlines;
    // In the order the Tesks started alerting; one that stopped meanwhile is left out.
    for (const TeskDocument* wanted : m_batch) {
        m_collection.forEachTesk([&](TeskDocument& document) {
            if (&document != wanted || !document.alerting())
                return;
            if (!notification.summary.empty())
                notification.summary += ", ";
            notification.summary += document.title();
            std::lock_guard items(document.itemLock());
            // Creates an empty told set the first time a Tesk is composed.
            std::set<const TeskItem*>& told = m_told[&document];
            std::set<const TeskItem*> present;
            std::vector<TeskItem*> alerting;
            bool anyUntold = false;
            for (TeskItem* item : document.visibleItems().snapshot()) {
                if (!item->alerting() || item->hidden())
                    continue;
                alerting.push_back(item);
                // With told {A} and A, B alerting, anyUntold is true and only B is headlined; with
                // A alone alerting, A is headlined again rather than sending a bare title.
                anyUntold = anyUntold || !told.contains(item);
            }
            for (TeskItem* item : alerting) {
                present.insert(item);
                // MostHeadlines caps the headlines of the whole notification, not of each Tesk;
                // items past the cap still count as present.
                if (headlines.size() >= size_t(MostHeadlines) || (anyUntold && told.contains(item)))
                    continue;
                std::optional<std::string> title = item->title();
                if (!title || title->empty())
                    continue;
                // The first headline's item is the one a click on the notification opens.
                if (!notification.first)
                    notification.first = ItemKey { document.fileName(), item->iid().value_or(std::string()), *title };
                headlines.push_back(*title);
                told.insert(item);
            }
            // Items that stopped alerting are forgotten: their addresses may be reused.
            std::erase_if(told, [&](const TeskItem* item) { return !present.contains(item); });
        });
    }
    for (const std::string& headline : headlines) {
        if (!notification.body.empty())
            notification.body += '\n';
        notification.body += headline;
    }
    return notification;
}

void AlertNotifier::send(Notification notification)
{
    m_toolkit.post([this, notification = std::move(notification)] {
        // The enabled check runs on the toolkit's thread when the post runs, so turning
        // notifications off after a batch was composed still suppresses it.
        if (m_enabled && !m_enabled())
            return;
        std::optional<ItemKey> first = notification.first;
        m_notifications.notify(notification.summary, notification.body, [this, first] { activate(first); });
    });
}

void AlertNotifier::activate(const std::optional<ItemKey>& key)
{
    bool opened = false;
    if (key) {
        m_collection.forEachTesk([&](TeskDocument& document) {
            if (opened || document.fileName() != key->fileName)
                return;
            std::lock_guard items(document.itemLock());
            std::vector<TeskItem*> visible = document.visibleItems().snapshot();
            for (size_t index = 0; index < visible.size(); ++index) {
                TeskItem* item = visible[index];
                // A key without an iid matches only an item that also has none and carries the
                // same title.
                bool same = key->iid.empty() ? item->iid().value_or(std::string()).empty() && item->title() == key->title
                                             : item->iid() == key->iid;
                if (!same)
                    continue;
                std::optional<std::string> link = item->link();
                if (link && link->size() > 4) {
                    // The document performs it at its next tick, exactly as a click on the tile.
                    document.setPendingClick(static_cast<int32_t>(index));
                    opened = true;
                }
                // Only the first matching item is tried, whether or not its link opened.
                return;
            }
        });
    }
    // Without an item to click, the main window is restored and raised instead.
    if (opened)
        return;
    if (m_actions.isMinimised())
        m_actions.restore(true);
    m_actions.bringToFront(true);
}
