/*
 * Plays the notification server on a bus the test gives by address. The constructor connects under
 * a name unique to this process, puts this object at the notifications path and asks for the
 * service name; owned tells whether it got that name. handleMessage answers GetCapabilities with
 * the list given, records each Notify and replies with a new id, and returns an UnknownMethod
 * error for anything else. click sends an ActionInvoked signal for an id, and the destructor
 * undoes the registration in reverse before disconnecting.
 */
#pragma once

// The test's own notification server (org.freedesktop.Notifications) on a private bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

#include <string>
#include <vector>

inline const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
inline const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// Each call yields a new name, such as "server-1" and then "server-2". Qt hands back the existing
// connection when a name is reused, so a unique name keeps each server's connection separate.
inline QString uniqueConnectionName(const char* role)
{
    static int count = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(role)).arg(++count);
}

// The test's own notification server on the private bus: answers the capabilities it was given,
// records every notification and can click one.
class FakeNotificationServer final : public QDBusVirtualObject
{
public:
    struct Received
    {
        std::string application;
        std::string summary;
        std::string body;
        QStringList actions;
        uint id;
    };

    // m_name is declared before m_bus, so the name is ready when the connection is opened with it.
    FakeNotificationServer(const std::string& address, QStringList capabilities)
        : m_name(uniqueConnectionName("server"))
        , m_bus(QDBusConnection::connectToBus(QString::fromStdString(address), m_name))
        , m_capabilities(std::move(capabilities))
    {
        m_bus.registerVirtualObject(notificationsPath, this);
        owned = m_bus.registerService(notificationsService);
    }
    ~FakeNotificationServer() override
    {
        m_bus.unregisterService(notificationsService);
        m_bus.unregisterObject(notificationsPath);
        QDBusConnection::disconnectFromBus(m_name);
    }

    QString introspect(const QString&) const override { return {}; }
    // Notify's arguments follow the freedesktop order: 0 is the application name, 3 the summary, 4
    // the body and 5 the actions. The ids start at 7 and go up by one with each notification.
    // Returning true marks every message on the path as handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QVariant::fromValue(m_capabilities)));
        } else if (message.member() == QLatin1String("Notify")) {
            QList<QVariant> a = message.arguments();
            uint id = m_nextId++;
            received.push_back({ a.value(0).toString().toStdString(), a.value(3).toString().toStdString(),
                a.value(4).toString().toStdString(), a.value(5).toStringList(), id });
            connection.send(message.createReply(QVariant::fromValue(id)));
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
        return true;
    }

    // The signal carries the notification's id and the "default" action key.
    void click(uint id)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(notificationsPath, notificationsService, "ActionInvoked");
        signal << id << QStringLiteral("default");
        m_bus.send(signal);
    }

    bool owned { false };
    std::vector<Received> received;

private:
    QString m_name;
    QDBusConnection m_bus;
    QStringList m_capabilities;
    uint m_nextId { 7 };
};
