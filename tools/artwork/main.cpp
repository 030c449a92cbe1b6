// draw-artwork: draws every picture of Nimbrel and writes it into the source tree.
//
//   draw-artwork SOURCE_ROOT             writes resources/images/ (with cursors.txt) and
//                                        resources/skins/ (skin files and their grab tiles)
//   draw-artwork --sheet FILE [--zoom N] [--only REGEX] [--backgrounds 1..3]
//                                        draws a contact sheet of the pictures instead
#include "BarPreview.h"
#include "ContactSheet.h"
#include "CursorArt.h"
#include "SideBarArt.h"
#include "SkinArt.h"
#include "TileArt.h"
#include "TitleBarArt.h"
#include "TrayArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>

namespace {

ArtworkList imageArtwork()
{
    ArtworkList all;
    for (ArtworkList part :
        { titleBarArtwork(), sideBarArtwork(), tileArtwork(), trayArtwork(), programIcons() })
        all.insert(all.end(), part.begin(), part.end());
    for (const CursorArtwork& cursor : cursorArtwork())
        all.push_back(cursor.picture);
    return all;
}

// What the contact sheet shows: every picture, the skins' grab tiles, a tile in each skin and
// the bars.
ArtworkList sheetArtwork()
{
    ArtworkList all = imageArtwork();
    for (ArtworkList part : { skinGrabTiles(), skinPreviews(), barPreviews(all) })
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool savePicture(const QImage& picture, const QString& path)
{
    if (picture.convertToFormat(QImage::Format_ARGB32).save(path, "PNG"))
        return true;
    std::fprintf(stderr, "draw-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

bool makeFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return true;
    std::fprintf(stderr, "draw-artwork: cannot create %s\n", qPrintable(folder));
    return false;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size())
        return true;
    std::fprintf(stderr, "draw-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

bool writeArtwork(const ArtworkList& artwork, const QString& folder)
{
    if (!makeFolder(folder))
        return false;
    bool ok = true;
    for (const Artwork& picture : artwork) {
        ok = savePicture(picture.normal, folder + "/" + picture.name + ".png") && ok;
        if (!picture.doubled.isNull())
            ok = savePicture(picture.doubled, folder + "/" + picture.name + "@2x.png") && ok;
    }
    return ok;
}

int usage()
{
    std::fprintf(stderr,
        "usage: draw-artwork SOURCE_ROOT\n"
        "       draw-artwork --sheet FILE [--zoom N] [--only REGEX] [--backgrounds 1..3]\n");
    return 2;
}

}

int main(int argc, char** argv)
{
    // Fonts are needed for the contact sheet's labels only; no display is needed at all.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return usage();

    if (arguments[0] == "--sheet") {
        if (arguments.size() < 2)
            return usage();
        int zoom = 8;
        int backgrounds = 3;
        QRegularExpression only(".*");
        for (int i = 2; i + 1 < arguments.size(); i += 2) {
            if (arguments[i] == "--zoom")
                zoom = std::max(1, arguments[i + 1].toInt());
            else if (arguments[i] == "--backgrounds")
                backgrounds = arguments[i + 1].toInt();
            else if (arguments[i] == "--only")
                only.setPattern(arguments[i + 1]);
            else
                return usage();
        }
        return drawContactSheet(sheetArtwork(), zoom, only, backgrounds).save(arguments[1], "PNG") ? 0 : 1;
    }

    QString images = arguments[0] + "/resources/images";
    QString skins = arguments[0] + "/resources/skins";
    bool ok = writeArtwork(imageArtwork(), images);

    // The hot spots, one line "NAME X Y" per cursor, in 1x pixels.
    QByteArray hotSpots;
    for (const CursorArtwork& cursor : cursorArtwork())
        hotSpots += cursor.picture.name.toUtf8() + " " + QByteArray::number(cursor.hotSpot.x()) + " "
            + QByteArray::number(cursor.hotSpot.y()) + "\n";
    ok = writeFile(images + "/cursors.txt", hotSpots) && ok;

    ok = writeArtwork(skinGrabTiles(), skins) && ok;
    for (const SkinDesign& skin : skinDesigns())
        ok = writeFile(skins + "/" + skin.name + ".skin", skinFileText(skin)) && ok;
    return ok ? 0 : 1;
}
