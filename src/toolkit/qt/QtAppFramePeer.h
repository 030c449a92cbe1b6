#pragma once

#include "toolkit/qt/QtPeer.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class QWidget;

// The peer of the application frame (kind 13): a hidden owner window carrying the program's
// icon, the tray icon (QSystemTrayIcon), the application's activation and the minimize and
// restore animation. A tray that appears later is used when the icon is set again.
class QtAppFramePeer final : public QObject, public QtPeer
{
public:
    explicit QtAppFramePeer(Toolkit&);
    ~QtAppFramePeer() override;

    uint64_t nativeWindow() const override;
    bool hasWindow() const override;

protected:
    bool handleHere(PeerCommand, const PeerArgs&) override;

private:
    void createWindow();
    void destroyWindow();
    void showTrayIcon(int frame, const QString& tip);
    void setTrayTip(const QString& tip);
    void nameIconWindow(const QString& tip);
    void report(EventCode, long param1, long param2);
    // The tray icon's place on the screen, none while unknown.
    std::optional<Rect> trayGeometry() const;

    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::atomic<uint64_t> m_window { 0 };
    QMetaObject::Connection m_activation;
};
