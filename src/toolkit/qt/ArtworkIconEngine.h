#pragma once

#include <QIconEngine>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// An icon drawn from picture files, each decoded when a size of it is asked for and not kept.
// A window manager takes a window's icon pictures once, when the window is made: keeping the
// program's icon decoded at every size up to 256 pixels held some 350 KB per icon for the
// whole run. Every mode and state draws the same pictures, as window icons have only one.
class ArtworkIconEngine final : public QIconEngine
{
public:
    // Files that cannot be read are left out, and a later file of a size takes the place of an
    // earlier one; only their headers are read here.
    explicit ArtworkIconEngine(const QStringList& files);

    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override;
    QSize actualSize(const QSize&, QIcon::Mode, QIcon::State) override;
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override;
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    ArtworkIconEngine() = default;

    // The file that serves a size: the smallest that covers it, or else the largest; null when
    // there is none.
    const std::pair<QSize, QString>* bestFor(const QSize&) const;

    // Smallest first.
    std::vector<std::pair<QSize, QString>> m_files;
};
