#include "toolkit/qt/QtAppFramePeer.h"

#include "gfx/QtText.h"
#include "toolkit/Component.h"
#include "toolkit/EventListener.h"
#include "toolkit/qt/ArtworkIconEngine.h"
#include "toolkit/qt/FrameOutline.h"
#include "toolkit/qt/X11Windows.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

constexpr int trayFrames = 12;

QIcon artworkIcon(const QString& name)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/nimbrel/images/%1.png").arg(name));
    QString doubled = QStringLiteral(":/nimbrel/images/%1@2x.png").arg(name);
    if (QFile::exists(doubled))
        icon.addFile(doubled);
    return icon;
}

// The program's icon at every size it is drawn in, decoded only while the window manager is
// given it.
QIcon programIcon(const QString& largest)
{
    QStringList files;
    for (const char* size : { "16", "32", "48", "64", "128" })
        files.append(QStringLiteral(":/nimbrel/images/nimbrel-%1.png").arg(QLatin1String(size)));
    files.append(QStringLiteral(":/nimbrel/images/%1.png").arg(largest));
    return QIcon(new ArtworkIconEngine(files));
}

// The icon every other window inherits from the application. Qt converts and sends a window's
// icon at each of its sizes when the window is made: at every size up to 256 pixels that was
// over 700 KB of work per tile, and most of a start with many Tesks.
QIcon smallProgramIcon()
{
    QIcon icon;
    for (const char* size : { "16", "32" })
        icon.addFile(QStringLiteral(":/nimbrel/images/nimbrel-%1.png").arg(QLatin1String(size)));
    return icon;
}

}

QtAppFramePeer::QtAppFramePeer(Toolkit& toolkit)
    : QtPeer(PeerKind::AppFrame, toolkit)
{ }

QtAppFramePeer::~QtAppFramePeer()
{
    m_component = nullptr;
    if (!onUserInterfaceThread([this] { destroyWindow(); })) {
        // The loop has ended: widgets must not be deleted on another thread, and the process
        // is about to end anyway.
        (void)m_tray.release();
        (void)m_owner.release();
    }
}

uint64_t QtAppFramePeer::nativeWindow() const
{
    return m_window;
}

bool QtAppFramePeer::hasWindow() const
{
    return m_window != 0;
}

void QtAppFramePeer::report(EventCode code, long param1, long param2)
{
    if (m_component && m_component->listener())
        m_component->listener()->onEvent(*m_component, code, param1, param2);
}

void QtAppFramePeer::createWindow()
{
    destroyWindow();
    m_owner = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    m_owner->setWindowTitle(QStringLiteral("Vosh"));
    m_owner->setWindowIcon(programIcon(QStringLiteral("nimbrel-256")));
    m_window = m_owner->winId();
    m_activation
        = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
              report(EventCode::AppActivate, state == Qt::ApplicationActive ? 1 : 0, 0);
          });
}

void QtAppFramePeer::destroyWindow()
{
    disconnect(m_activation);
    m_tray.reset();
    m_owner.reset();
    m_window = 0;
}

void QtAppFramePeer::showTrayIcon(int frame, const QString& tip)
{
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                QPoint at = QCursor::pos();
                long where = packPoint(at.x(), at.y());
                switch (reason) {
                case QSystemTrayIcon::Trigger:
                    report(EventCode::LeftDown, where, 0);
                    report(EventCode::LeftUp, where, 0);
                    break;
                case QSystemTrayIcon::DoubleClick:
                    report(EventCode::LeftDoubleClick, where, 0);
                    break;
                case QSystemTrayIcon::Context:
                    report(EventCode::RightUp, where, 0);
                    break;
                default:
                    break;
                }
            });
    }
    m_tray->setIcon(artworkIcon(QStringLiteral("tray-%1").arg(std::clamp(frame, 0, trayFrames - 1))));
    m_tray->setToolTip(tip);
    m_tray->show();
    nameIconWindow(tip);
}

void QtAppFramePeer::setTrayTip(const QString& tip)
{
    if (!m_tray)
        return;
    m_tray->setToolTip(tip);
    nameIconWindow(tip);
}

void QtAppFramePeer::nameIconWindow(const QString& tip)
{
    // An X tray may show an icon's name (its window's _NET_WM_NAME) where it lists its icons,
    // and tools that read windows see the tip there.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            widget->setWindowTitle(tip);
    }
}

std::optional<Rect> QtAppFramePeer::trayGeometry() const
{
    if (!m_tray || !m_tray->isVisible())
        return std::nullopt;
    // An icon embedded in an X tray knows its place only through the X server: Qt answers its
    // position before the tray host took it in.
    if (X11Windows::isAvailable()) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0 || !widget->isVisible())
                continue;
            std::optional<Rect> r = X11Windows::rootGeometry(static_cast<uint32_t>(widget->winId()));
            if (!r || r->isEmpty())
                return std::nullopt;
            qreal ratio = widget->devicePixelRatioF();
            return Rect::fromSize(qRound(r->left / ratio), qRound(r->top / ratio), qRound(r->width() / ratio),
                qRound(r->height() / ratio));
        }
    }
    QRect g = m_tray->geometry();
    if (g.isEmpty())
        return std::nullopt;
    return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
}

bool QtAppFramePeer::handleHere(PeerCommand command, const PeerArgs& args)
{
    switch (command) {
    case PeerCommand::CreateWindow:
        createWindow();
        return true;
    case PeerCommand::SetTrayIcon:
        showTrayIcon(args.value, toQString(args.text));
        return true;
    case PeerCommand::SetTrayTip:
        setTrayTip(toQString(args.text));
        return true;
    case PeerCommand::RemoveTrayIcon:
        m_tray.reset();
        return true;
    case PeerCommand::IsTrayAvailable:
        return QSystemTrayIcon::isSystemTrayAvailable();
    case PeerCommand::TrayIconGeometry: {
        std::optional<Rect> g = trayGeometry();
        if (!g || !args.rectOut)
            return false;
        *args.rectOut = *g;
        return true;
    }
    case PeerCommand::SetBigIcon: {
        QApplication::setWindowIcon(smallProgramIcon());
        if (m_owner)
            m_owner->setWindowIcon(programIcon(toQString(args.text)));
        return true;
    }
    case PeerCommand::Animate: {
        std::optional<Rect> place = trayGeometry();
        if (!place)
            return true; // nowhere to go: no animation
        QRect tray(place->left, place->top, place->width(), place->height());
        QRect given(args.rect.left, args.rect.top, args.rect.width(), args.rect.height());
        if (args.flag)
            FrameOutline::play(tray, given);
        else
            FrameOutline::play(given, tray);
        return true;
    }
    default:
        return true;
    }
}
