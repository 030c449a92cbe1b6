/*
 * Sends desktop notifications over D-Bus in two asynchronous steps. notify asks the server for its
 * capabilities, and the reply handler calls send. send posts Notify and, when the server offers
 * actions and a callback was given, stores the callback under the id the server returns. The
 * ActionInvoked and NotificationClosed signals, connected in the constructor, run or drop stored
 * callbacks by that id. Each watcher is parented to this object and deleted after its reply.
 */
#include "toolkit/qt/DBusDesktopNotifications.h"

#include "gfx/QtText.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// Servers that read markup take "<", ">" and "&" as markup; a headline means them as text.
QString escapeMarkup(const QString& text)
{
    return text.toHtmlEscaped();
}

}

DBusDesktopNotifications::DBusDesktopNotifications(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Listening counts as set up only if both signals connect; the second connection is tried only
    // when the first succeeds.
    m_listening = m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)))
        && m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
            SLOT(onNotificationClosed(uint, uint)));
}

DBusDesktopNotifications::~DBusDesktopNotifications() = default;

void DBusDesktopNotifications::notify(std::string_view summary, std::string_view body, std::function<void()> activate)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage ask = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, summary = toQString(summary), body = toQString(body), activate = std::move(activate)](
            QDBusPendingCallWatcher* call) mutable {
            call->deleteLater();
            QDBusPendingReply<QStringList> reply = *call;
            if (reply.isError())
                return; // no server: nothing to show
            send(summary, body, reply.value(), std::move(activate));
        });
}

void DBusDesktopNotifications::send(
    const QString& summary, const QString& body, const QStringList& capabilities, std::function<void()> activate)
{
    const bool markup = capabilities.contains(QStringLiteral("body-markup"));
    const bool actions = capabilities.contains(QStringLiteral("actions"));
    QStringList actionList;
    // An action list pairs a key with a label; the "default" key is the one onActionInvoked
    // accepts.
    if (actions && activate)
        actionList << QStringLiteral("default") << QStringLiteral("Open");
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Notify's arguments in order: the application name, a replaces-id of 0 for a new
    // notification, no icon, the summary, the body, the actions, no hints and a timeout of -1 for
    // the server's default; only the body is escaped.
    message << QStringLiteral("Nimbrel") << uint(0) << QString() << summary << (markup ? escapeMarkup(body) : body)
            << actionList << QVariantMap() << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, activate = actionList.isEmpty() ? std::function<void()>() : std::move(activate)](
            QDBusPendingCallWatcher* call) mutable {
            call->deleteLater();
            QDBusPendingReply<uint> reply = *call;
            if (reply.isError() || !activate)
                return;
            m_actions[reply.value()] = std::move(activate);
        });
}

void DBusDesktopNotifications::onActionInvoked(uint id, const QString& action)
{
    auto found = m_actions.find(id);
    if (found == m_actions.end() || action != QStringLiteral("default"))
        return;
    // The entry is erased before the callback runs, so each callback fires at most once even if
    // the same id is reported again.
    std::function<void()> activate = std::move(found->second);
    m_actions.erase(found);
    activate();
}

void DBusDesktopNotifications::onNotificationClosed(uint id, uint)
{
    // A close for any reason drops the callback; an unknown id erases nothing.
    m_actions.erase(id);
}
