/*
 * Builds each cursor once from the bundled artwork and caches it by shape. The hot-spot table is
 * read from its resource file on first use and shared by every shape.
 */
#include "toolkit/qt/QtCursors.h"

#include "toolkit/CursorShape.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QScreen>

namespace {

// cursors.txt: one line per cursor, "NAME X Y", the hot spot in 1x pixels.
QHash<QString, QPoint> readHotSpots()
{
    QHash<QString, QPoint> spots;
    QFile file(QStringLiteral(":/nimbrel/images/cursors.txt"));
    // Without the table every hot spot stays at 0,0, the top-left pixel.
    if (!file.open(QIODevice::ReadOnly))
        return spots;
    while (!file.atEnd()) {
        // simplified collapses repeated spaces, so "NAME 5  2" still splits into three parts;
        // lines with another count or non-numeric coordinates are skipped.
        const QList<QByteArray> parts = file.readLine().simplified().split(' ');
        if (parts.size() != 3)
            continue;
        bool xOk = false;
        bool yOk = false;
        int x = parts[1].toInt(&xOk);
        int y = parts[2].toInt(&yOk);
        if (xOk && yOk)
            spots.insert(QString::fromLatin1(parts[0]), QPoint(x, y));
    }
    return spots;
}

QCursor loadCursor(CursorShape shape)
{
    const QString name = QString::fromLatin1(cursorArtworkName(shape));
    if (name.isEmpty())
        return QCursor(Qt::ArrowCursor);
    static const QHash<QString, QPoint> hotSpots = readHotSpots();
    qreal ratio = qGuiApp && qGuiApp->primaryScreen() ? qGuiApp->primaryScreen()->devicePixelRatio() : 1;
    QPixmap pixmap;
    // The @2x picture is tried only on a high-density primary screen; marked with ratio 2, it
    // shows at the 1x size.
    if (ratio > 1.0)
        pixmap.load(QStringLiteral(":/nimbrel/images/%1@2x.png").arg(name));
    if (!pixmap.isNull())
        pixmap.setDevicePixelRatio(2);
    else
        pixmap.load(QStringLiteral(":/nimbrel/images/%1.png").arg(name));
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    QPoint spot = hotSpots.value(name, QPoint(0, 0));
    return QCursor(pixmap, spot.x(), spot.y());
}

}

QCursor cursorFor(CursorShape shape)
{
    // Keyed by the shape's numeric value, so each shape loads its artwork at most once.
    static QHash<int, QCursor> made;
    int key = static_cast<int>(shape);
    auto found = made.find(key);
    if (found == made.end())
        found = made.insert(key, loadCursor(shape));
    return *found;
}
