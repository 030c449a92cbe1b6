// draw-artwork: draws every picture of Nimbrel and writes it into the source tree.
//
//   draw-artwork SOURCE_ROOT             writes resources/images/ (with cursors.txt),
//                                        resources/skins/ (skin files and their grab tiles) and
//                                        the sample Tesks' icons in resources/samples/site/icons/
//   draw-artwork --check SOURCE_ROOT     compares those files with what it draws: fails when
//                                        one is missing or differs (a picture edited by hand,
//                                        or a drawing changed without redrawing)
//   draw-artwork --sheet FILE [--zoom N] [--only REGEX] [--backgrounds 1..3]
//                                        draws a contact sheet of the pictures instead
#include "BarPreview.h"
#include "ContactSheet.h"
#include "CursorArt.h"
#include "SampleArt.h"
#include "SideBarArt.h"
#include "SkinArt.h"
#include "TileArt.h"
#include "TitleBarArt.h"
#include "TrayArt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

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
    for (ArtworkList part : { skinGrabTiles(), skinPreviews(), barPreviews(all), sampleTeskIcons() })
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One file of the source tree: a picture or a text, by its path below the source root.
struct OutputFile
{
    QString path;
    QImage picture;
    QByteArray text;
};

void addPictures(std::vector<OutputFile>& files, const QString& folder, const ArtworkList& artwork)
{
    for (const Artwork& picture : artwork) {
        files.push_back({ folder + picture.name + ".png", picture.normal, {} });
        if (!picture.doubled.isNull())
            files.push_back({ folder + picture.name + "@2x.png", picture.doubled, {} });
    }
}

std::vector<OutputFile> outputFiles()
{
    std::vector<OutputFile> files;
    addPictures(files, "resources/images/", imageArtwork());
    // The hot spots, one line "NAME X Y" per cursor, in 1x pixels.
    QByteArray hotSpots;
    for (const CursorArtwork& cursor : cursorArtwork())
        hotSpots += cursor.picture.name.toUtf8() + " " + QByteArray::number(cursor.hotSpot.x()) + " "
            + QByteArray::number(cursor.hotSpot.y()) + "\n";
    files.push_back({ "resources/images/cursors.txt", {}, hotSpots });
    addPictures(files, "resources/skins/", skinGrabTiles());
    for (const SkinDesign& skin : skinDesigns())
        files.push_back({ "resources/skins/" + skin.name + ".skin", {}, skinFileText(skin) });
    addPictures(files, "resources/samples/site/icons/", sampleTeskIcons());
    return files;
}

bool writeOutput(const OutputFile& output, const QString& root)
{
    QString path = root + "/" + output.path;
    bool ok = QDir().mkpath(QFileInfo(path).path());
    if (ok && !output.picture.isNull()) {
        ok = output.picture.convertToFormat(QImage::Format_ARGB32).save(path, "PNG");
    } else if (ok) {
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(output.text) == output.text.size();
    }
    if (!ok)
        std::fprintf(stderr, "draw-artwork: cannot write %s\n", qPrintable(path));
    return ok;
}

// Pictures match when they have the same size and no channel differs by more than 2, so that a
// small change in how the drawing library smooths an edge does not count.
bool sameOutput(const OutputFile& output, const QString& root)
{
    QString path = root + "/" + output.path;
    if (output.picture.isNull()) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == output.text;
    }
    QImage stored(path);
    QImage drawn = output.picture.convertToFormat(QImage::Format_ARGB32);
    if (stored.isNull() || stored.size() != drawn.size())
        return false;
    stored = stored.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            QRgb a = stored.pixel(x, y);
            QRgb b = drawn.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2
                || std::abs(qBlue(a) - qBlue(b)) > 2 || std::abs(qAlpha(a) - qAlpha(b)) > 2)
                return false;
        }
    }
    return true;
}

int usage()
{
    std::fprintf(stderr,
        "usage: draw-artwork SOURCE_ROOT\n"
        "       draw-artwork --check SOURCE_ROOT\n"
        "       draw-artwork --sheet FILE [--zoom N] [--only REGEX] [--backgrounds 1..3]\n");
    return 2;
}

int drawSheet(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return usage();
    int zoom = 8;
    int backgrounds = 3;
    QRegularExpression only(".*");
    for (int i = 2; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return usage();
        if (arguments[i] == "--zoom")
            zoom = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == "--backgrounds")
            backgrounds = arguments[i + 1].toInt();
        else if (arguments[i] == "--only")
            only.setPattern(arguments[i + 1]);
        else
            return usage();
    }
    if (!only.isValid()) {
        std::fprintf(stderr, "draw-artwork: %s is not a regular expression\n", qPrintable(only.pattern()));
        return 2;
    }
    if (drawContactSheet(sheetArtwork(), zoom, only, backgrounds).save(arguments[1], "PNG"))
        return 0;
    std::fprintf(stderr, "draw-artwork: cannot write %s\n", qPrintable(arguments[1]));
    return 1;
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
    if (arguments[0] == "--sheet")
        return drawSheet(arguments);

    if (arguments[0] == "--check") {
        if (arguments.size() != 2)
            return usage();
        int differing = 0;
        for (const OutputFile& output : outputFiles()) {
            if (!sameOutput(output, arguments[1])) {
                std::fprintf(
                    stderr, "draw-artwork: %s is not what tools/artwork draws\n", qPrintable(output.path));
                ++differing;
            }
        }
        if (differing > 0)
            std::fprintf(
                stderr, "draw-artwork: %d files differ; tools/draw-artwork redraws them\n", differing);
        return differing == 0 ? 0 : 1;
    }

    if (arguments.size() != 1)
        return usage();
    bool ok = true;
    for (const OutputFile& output : outputFiles())
        ok = writeOutput(output, arguments[0]) && ok;
    return ok ? 0 : 1;
}
