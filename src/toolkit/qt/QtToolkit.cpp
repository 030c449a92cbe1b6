#include "toolkit/qt/QtToolkit.h"

#include "core/Dispatcher.h"
#include "gfx/QtText.h"
#include "toolkit/Component.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/qt/QtAppFramePeer.h"
#include "toolkit/qt/QtApplication.h"
#include "toolkit/qt/QtCanvasPeer.h"
#include "toolkit/qt/QtMonitorSource.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QString>
#include <QWidget>

QtToolkit::QtToolkit(Dispatcher& dispatcher)
    : m_dispatcher(dispatcher)
    , m_monitors(std::make_unique<QtMonitorSource>(*this))
{ }

QtToolkit::~QtToolkit() = default;

bool QtToolkit::isUserInterfaceThread() const
{
    return m_dispatcher.isUserInterfaceThread();
}

void QtToolkit::post(std::function<void()> work)
{
    m_dispatcher.post(std::move(work));
}

bool QtToolkit::send(std::function<void()> work)
{
    return m_dispatcher.send(std::move(work));
}

std::unique_ptr<Peer> QtToolkit::createPeer(PeerKind kind, Component&)
{
    switch (kind) {
    case PeerKind::Canvas:
        return std::make_unique<QtCanvasPeer>(*this);
    case PeerKind::AppFrame:
        return std::make_unique<QtAppFramePeer>(*this);
    default:
        return nullptr; // the control kinds have no native peer yet
    }
}

MonitorSource& QtToolkit::monitorSource()
{
    return *m_monitors;
}

int QtToolkit::trackPopupMenu(const PopupMenu& items, Point at, Component* owner)
{
    int chosen = 0;
    send([&] {
        QMenu menu;
        // Separators show where they are put, also at either end and side by side.
        menu.setSeparatorsCollapsible(false);
        // A very long entry (a Tesk's title) is cut short with an ellipsis: at full length the
        // menu would stretch across the screen, away from the point it opens at.
        QScreen* screen = QGuiApplication::screenAt(QPoint(at.x, at.y));
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        int widest = screen ? std::max(200, screen->availableGeometry().width() / 2) : 512;
        QFontMetrics metrics(menu.font());
        for (int i = 0; i < items.count(); ++i) {
            if (items.isSeparator(i)) {
                menu.addSeparator();
                continue;
            }
            // Entries show their text as it stands (a Tesk titled "Rock & Roll"); Qt would
            // take a single "&" for a shortcut mark and drop it.
            QString text = metrics.elidedText(toQString(items.itemText(i)), Qt::ElideRight, widest);
            text.replace(QLatin1Char('&'), QLatin1String("&&"));
            QAction* action = menu.addAction(text);
            action->setData(items.itemId(i));
            action->setEnabled(items.itemState(i) != MenuItemState::Greyed);
        }
        if (owner && owner->nativeHandle()) {
            if (QWidget* window = QWidget::find(static_cast<WId>(owner->nativeHandle())))
                window->activateWindow(); // so that a click elsewhere closes the menu
        }
        QAction* action = menu.exec(QPoint(at.x, at.y));
        chosen = action && action->isEnabled() ? action->data().toInt() : 0;
    });
    return chosen;
}

void QtToolkit::messageBox(std::string_view text, std::string_view title, MessageBoxIcon icon)
{
    send([&] { showMessageBox(title, text, icon); });
}

bool QtToolkit::askYesNo(std::string_view text, std::string_view title)
{
    QString message = toQString(text);
    QString caption = toQString(title);
    bool yes = false;
    send([&] {
        QMessageBox box(QMessageBox::Question, caption, message, QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}

Point QtToolkit::cursorPosition()
{
    Point at;
    send([&at] {
        QPoint p = QCursor::pos();
        at = { p.x(), p.y() };
    });
    return at;
}

void QtToolkit::beep()
{
    post([] { QApplication::beep(); });
}
