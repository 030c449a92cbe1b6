/*
 * Holds the bundled skins' colours and turns them into files and pictures. skinFileText writes a
 * skin's markup from its fresh and stale colour sets. skinGrabTiles derives band colours from each
 * set of each skin in skinDesigns and draws the tiles at 1x and 2x. skinPreviews paints one sample
 * tile per set, starting with builtInSkin, which appears nowhere else here. Tile names and the
 * paths written into the skin file both follow NAME-fresh and NAME-stale, so the file and its
 * pictures match.
 */
#include "SkinArt.h"

#include "PixelArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

QByteArray colourText(const QColor& colour)
{
    // Written as decimal red.green.blue with alpha dropped: (62, 72, 90) gives "62.72.90".
    return QByteArray::number(colour.red()) + "." + QByteArray::number(colour.green()) + "."
        + QByteArray::number(colour.blue());
}

QByteArray colourSetText(const char* setName, const QString& skinName, const SkinColourSet& set)
{
    QByteArray text;
    // Each line is `depth` tabs, the content, then CR LF.
    auto line = [&text](int depth, const QByteArray& content) {
        text += QByteArray(depth, '\t') + content + "\r\n";
    };
    auto element = [&line](const char* tag, const QByteArray& value) {
        line(2, QByteArray("<") + tag + ">" + value + "</" + tag + ">");
    };
    line(1, QByteArray("<") + setName + ">");
    element("grabtile", "file://./skins/" + skinName.toUtf8() + "-" + setName + ".png");
    element("basetop", colourText(set.basetop));
    element("basebottom", colourText(set.basebottom));
    element("highlight", colourText(set.highlight));
    element("shadow", colourText(set.shadow));
    element("focushighlight", colourText(set.focushighlight));
    element("focusshadow", colourText(set.focusshadow));
    element("text", colourText(set.text));
    element("focustext", colourText(set.focustext));
    element("pressedtext", colourText(set.pressedtext));
    element("viewedtext", colourText(set.viewedtext));
    line(1, QByteArray("</") + setName + ">");
    return text;
}

QImage drawPreview(const SkinColourSet& set, const QImage& grabTile)
{
    const int width = 182;
    const int height = 52;
    QImage tile = blankImage(width, height);
    QPainter painter(&tile);
    QLinearGradient base(0, 0, 0, height);
    base.setColorAt(0, set.basetop);
    base.setColorAt(1, set.basebottom);
    painter.fillRect(tile.rect(), base);
    // Tiles start at x 1 and y 1, inside the highlight lines, and repeat every tile width. The
    // last one, at x 181, is clipped to a single column.
    for (int x = 1; x < width; x += grabTile.width())
        painter.drawImage(x, 1, grabTile);
    // The bevel is drawn after the tiles so it covers whatever reached the edges. The shadow takes
    // the right and bottom lines, and the highlight lines stop one pixel short so the shadow keeps
    // both far corners.
    painter.setPen(set.shadow);
    painter.drawLine(width - 1, 0, width - 1, height - 1);
    painter.drawLine(0, height - 1, width - 1, height - 1);
    painter.setPen(set.highlight);
    painter.drawLine(0, 0, 0, height - 2);
    painter.drawLine(0, 0, width - 2, 0);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(set.text);
    // A bold count, centred in a 26-pixel box at the left, below the band.
    painter.drawText(QRect(0, 33, 26, 14), Qt::AlignCenter, "12");
    font.setBold(false);
    painter.setFont(font);
    const std::pair<const char*, QColor> lines[] = {
        { "A new headline", set.text },
        { "A visited headline", set.viewedtext },
        { "The hovered headline", set.focustext },
        { "A pressed headline", set.pressedtext },
    };
    // The baselines fall at 16, 27, 38 and 49, 11 pixels apart. They start at x 28, right of the
    // count, and the last stays inside the 52-pixel height.
    int y = 7;
    for (const auto& [text, colour] : lines) {
        painter.setPen(colour);
        painter.drawText(QPoint(28, y + 9), text);
        y += 11;
    }
    return tile;
}

}

std::vector<SkinDesign> skinDesigns()
{
    // Each entry gives the name, title, description, fresh set and stale set, with each set's
    // colours in SkinColourSet field order. In every skin the stale set keeps the fresh set's
    // focus highlight, focus shadow, hovered and pressed text colours; only the base, bevel, text
    // and visited colours may differ.
    return {
        { "slate", "Slate", "Blue-grey slate with white headlines.",
            { { 62, 72, 90 }, { 42, 50, 64 }, { 120, 134, 158 }, { 20, 24, 32 }, { 150, 220, 255 },
                { 40, 140, 210 }, { 255, 255, 255 }, { 170, 225, 255 }, { 255, 224, 90 }, { 178, 190, 208 } },
            { { 76, 76, 80 }, { 56, 56, 60 }, { 130, 130, 136 }, { 28, 28, 32 }, { 150, 220, 255 },
                { 40, 140, 210 }, { 255, 255, 255 }, { 170, 225, 255 }, { 255, 224, 90 },
                { 190, 190, 194 } } },
        { "sand", "Sand", "Warm sand with dark brown headlines.",
            { { 246, 232, 200 }, { 228, 208, 166 }, { 255, 250, 236 }, { 150, 118, 70 }, { 236, 128, 40 },
                { 176, 84, 20 }, { 50, 34, 18 }, { 150, 40, 0 }, { 170, 0, 46 }, { 100, 78, 54 } },
            { { 236, 232, 224 }, { 216, 210, 200 }, { 252, 250, 246 }, { 140, 132, 120 }, { 236, 128, 40 },
                { 176, 84, 20 }, { 50, 46, 40 }, { 150, 40, 0 }, { 170, 0, 46 }, { 96, 88, 78 } } },
        { "forest", "Forest", "Deep forest green with white headlines.",
            { { 36, 88, 56 }, { 22, 62, 38 }, { 100, 160, 116 }, { 10, 36, 20 }, { 226, 240, 120 },
                { 150, 190, 40 }, { 255, 255, 255 }, { 230, 250, 160 }, { 255, 214, 90 }, { 166, 208, 178 } },
            { { 70, 80, 74 }, { 52, 60, 55 }, { 124, 136, 128 }, { 24, 30, 26 }, { 226, 240, 120 },
                { 150, 190, 40 }, { 255, 255, 255 }, { 230, 250, 160 }, { 255, 214, 90 },
                { 188, 196, 190 } } },
        { "ocean", "Ocean", "Ocean blue with white headlines.",
            { { 22, 78, 138 }, { 12, 54, 102 }, { 90, 150, 210 }, { 4, 26, 54 }, { 120, 230, 255 },
                { 0, 160, 215 }, { 255, 255, 255 }, { 176, 240, 255 }, { 255, 226, 110 }, { 166, 204, 238 } },
            { { 66, 76, 90 }, { 48, 56, 68 }, { 120, 132, 148 }, { 20, 26, 34 }, { 120, 230, 255 },
                { 0, 160, 215 }, { 255, 255, 255 }, { 176, 240, 255 }, { 255, 226, 110 },
                { 182, 190, 200 } } },
        { "night", "Night", "High contrast: near black with white, yellow and cyan headlines.",
            { { 30, 30, 40 }, { 8, 8, 14 }, { 96, 96, 124 }, { 0, 0, 0 }, { 255, 255, 0 }, { 255, 140, 0 },
                { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 176, 176, 196 } },
            { { 40, 40, 40 }, { 16, 16, 16 }, { 100, 100, 100 }, { 0, 0, 0 }, { 255, 255, 0 },
                { 255, 140, 0 }, { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 170, 170, 170 } } },
    };
}

SkinDesign builtInSkin()
{
    // The empty name makes skinPreviews call this skin "default".
    return { "", "Default", "",
        { { 116, 103, 196 }, { 94, 80, 176 }, { 184, 176, 236 }, { 50, 42, 96 }, { 255, 240, 77 },
            { 255, 168, 0 }, { 255, 255, 255 }, { 255, 246, 142 }, { 255, 234, 0 }, { 172, 163, 229 } },
        { { 156, 156, 156 }, { 142, 142, 142 }, { 186, 186, 186 }, { 98, 98, 98 }, { 255, 240, 77 },
            { 255, 168, 0 }, { 255, 255, 255 }, { 255, 246, 142 }, { 255, 234, 0 }, { 193, 193, 193 } } };
}

QByteArray skinFileText(const SkinDesign& skin)
{
    QByteArray text = "<skin>\r\n";
    text += "\t<skinidentity>\r\n";
    text += "\t\t<title>" + skin.title.toUtf8() + "</title>\r\n";
    text += "\t\t<version>1.0</version>\r\n";
    text += "\t\t<description>" + skin.description.toUtf8() + "</description>\r\n";
    text += "\t</skinidentity>\r\n";
    text += colourSetText("fresh", skin.name, skin.fresh);
    text += colourSetText("stale", skin.name, skin.stale);
    text += "</skin>\r\n";
    return text;
}

GrabTileColours grabTileColours(const SkinColourSet& set)
{
    // The base is pulled a quarter of the way towards the shadow; light and dark are then taken
    // from that base. For slate's fresh set, (62, 72, 90) towards (20, 24, 32) gives about (52,
    // 60, 76).
    QColor base = mixColours(set.basetop, set.shadow, 0.25);
    return { base, mixColours(base, set.highlight, 0.55), mixColours(base, set.shadow, 0.6) };
}

ArtworkList skinGrabTiles()
{
    ArtworkList tiles;
    for (const SkinDesign& skin : skinDesigns()) {
        // Fresh comes before stale for each skin, so the list runs slate-fresh, slate-stale,
        // sand-fresh and so on.
        for (bool fresh : { true, false }) {
            GrabTileColours colours = grabTileColours(fresh ? skin.fresh : skin.stale);
            tiles.push_back({ skin.name + (fresh ? "-fresh" : "-stale"), drawGrabTile(colours, 1),
                drawGrabTile(colours, 2) });
        }
    }
    return tiles;
}

ArtworkList skinPreviews()
{
    ArtworkList previews;
    std::vector<SkinDesign> skins = skinDesigns();
    // Inserted at the front so the built-in skin's two previews come first.
    skins.insert(skins.begin(), builtInSkin());
    for (const SkinDesign& skin : skins) {
        for (bool fresh : { true, false }) {
            const SkinColourSet& set = fresh ? skin.fresh : skin.stale;
            previews.push_back({ "preview-" + (skin.name.isEmpty() ? QString("default") : skin.name)
                    + (fresh ? "-fresh" : "-stale"),
                drawPreview(set, drawGrabTile(grabTileColours(set), 1)), QImage() });
        }
    }
    return previews;
}
