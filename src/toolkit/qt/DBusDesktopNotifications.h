#pragma once

#include "toolkit/DesktopNotifications.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

// Desktop notifications through the org.freedesktop.Notifications service on a D-Bus
// connection (the session bus by default). Every call is asynchronous: the user-interface
// thread never waits for the server. Each notification first asks the server's capabilities;
// when no server answers, nothing is sent. The body is escaped for servers that read markup,
// so a headline's "<" or "&" shows as written. Lives on the user-interface thread.
class DBusDesktopNotifications final : public QObject, public DesktopNotifications
{
    Q_OBJECT

public:
    explicit DBusDesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DBusDesktopNotifications() override;

    void notify(std::string_view summary, std::string_view body, std::function<void()> activate) override;

    // Notifications shown and not yet closed or clicked.
    size_t pendingActions() const { return m_actions.size(); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void send(const QString& summary, const QString& body, const QStringList& capabilities,
        std::function<void()> activate);

    QDBusConnection m_bus;
    bool m_listening { false };
    std::map<uint, std::function<void()>> m_actions;
};
