#include "presentation/TilePainter.h"

#include "core/Lock.h"
#include "gfx/DrawSurface.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "gfx/Pen.h"
#include "gfx/TextLineCache.h"
#include "presentation/Skin.h"
#include "presentation/SkinRegistry.h"
#include "presentation/TileContent.h"
#include "presentation/TileResources.h"
#include "text/Utf8Decoder.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int CellSize = 26;
// A tile lower than this is one grid cell high: icon and count sit side by side.
constexpr int CompactHeightLimit = 39;
constexpr int ItemAreaTop = 7;
constexpr int ActivityFrameWidth = 8;
constexpr int ActivityFrameHeight = 4;
constexpr Colour Black { 0, 0, 0 };

bool isCompact(int height)
{
    return height < CompactHeightLimit;
}

// The frame's colour between its normal and its focus colour as the hover fades in.
Colour frameColour(Colour normal, Colour focus, int counter, int delay)
{
    if (counter >= delay)
        return focus;
    if (counter <= 0)
        return normal;
    const float focusWeight = float(counter) / float(delay);
    const float normalWeight = float(delay - counter) / float(delay);
    auto mix = [&](uint8_t focusChannel, uint8_t normalChannel) {
        return static_cast<uint8_t>(float(focusChannel) * focusWeight + float(normalChannel) * normalWeight);
    };
    return { mix(focus.red, normal.red), mix(focus.green, normal.green), mix(focus.blue, normal.blue) };
}

// A slot's picture or text as the tile draws it, or nothing.
struct SlotDrawing
{
    const Image* picture { nullptr };
    std::optional<std::string> text;
    const Font* font { nullptr };
    Size size;

    bool isSomething() const { return picture || text; }
    bool isText() const { return !picture && text; }

    void draw(DrawSurface& surface, int left, int top) const
    {
        if (!surface.showsAny(left, top, left + size.width, top + size.height))
            return;
        if (picture) {
            picture->draw(surface, left, top);
        } else if (text) {
            surface.selectFont(*font);
            surface.drawText(*text, left, top, left + size.width, top + size.height);
        }
    }
};

// A slot's text: up to two characters in the bold font, a longer one in the normal font and
// cut to its first four characters, so that it stays within its cell.
void setSlotText(SlotDrawing& drawing, const std::string& text, const Font& normal, const Font& bold)
{
    const bool isShort = leadingCharactersLength(text, 2) == text.size();
    drawing.text = isShort ? text : text.substr(0, leadingCharactersLength(text, 4));
    drawing.font = isShort ? &bold : &normal;
}

SlotDrawing measured(SlotDrawing drawing)
{
    if (drawing.picture)
        drawing.size = drawing.picture->size();
    else if (drawing.text)
        drawing.size = drawing.font->textSize(*drawing.text);
    return drawing;
}

// The gradient with the band repeated over it, as pass 1 draws them.
void drawBackground(
    DrawSurface& surface, int x, int y, int w, int h, const SkinColours& colours, const Image* band)
{
    surface.gradient(colours.basetop, colours.basebottom, x, y, x + w, y + h);
    if (band && !band->isEmpty()) {
        surface.clipTo(x, y, x + w, y + h);
        band->drawTiled(surface, x + 1, y + 1, w, band->size().height);
        surface.clearClip();
    }
}

} // namespace

// Backgrounds drawn once into an image at the device's resolution and copied for every paint.
// An entry is found by everything it shows (size, pixel ratio, the two gradient colours and the
// band's pixels), so a new skin, hue, glow level or size finds none and draws afresh.
class TilePainter::Backgrounds
{
public:
    void paint(
        DrawSurface& surface, int x, int y, int w, int h, const SkinColours& colours, const Image* band)
    {
        const double ratio = surface.devicePixelRatio();
        // A fractional ratio would round the copy's edges differently from drawing in place.
        if (ratio != std::floor(ratio) || w <= 0 || h <= 0) {
            drawBackground(surface, x, y, w, h, colours, band);
            return;
        }
        Key key { w, h, ratio, colours.basetop, colours.basebottom, bandKey(band) };
        auto found
            = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
        if (found == m_entries.end()) {
            QImage image(static_cast<int>(w * ratio), static_cast<int>(h * ratio), QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            {
                DrawSurface own(std::make_unique<QPainter>(&image));
                drawBackground(own, 0, 0, w, h, colours, band);
            }
            if (m_entries.size() >= MaxEntries)
                m_entries.pop_back();
            m_entries.insert(m_entries.begin(), Entry { key, std::move(image) });
            found = m_entries.begin();
        } else if (found != m_entries.begin()) {
            std::rotate(m_entries.begin(), found, found + 1);
            found = m_entries.begin();
        }
        surface.painter().drawImage(QPoint(x, y), found->image);
    }

private:
    static constexpr size_t MaxEntries = 8;

    struct BandKey
    {
        const Image* image { nullptr };
        qint64 pixels { 0 };
        qint64 doublePixels { 0 };
        bool operator==(const BandKey&) const = default;
    };
    struct Key
    {
        int w;
        int h;
        double ratio;
        Colour top;
        Colour bottom;
        BandKey band;
        bool operator==(const Key&) const = default;
    };
    struct Entry
    {
        Key key;
        QImage image;
    };

    static BandKey bandKey(const Image* band)
    {
        if (!band || band->isEmpty())
            return {};
        std::lock_guard guard(band->lock());
        return { band, band->pixels().cacheKey(), band->doublePixels().cacheKey() };
    }

    std::vector<Entry> m_entries;
};

// Measuring a text shapes it anew each time; the unread count is placed at every scroll step
// while it seldom changes. Entries are known by the font's serial and the text.
class TilePainter::TextSizes
{
public:
    Size measure(const Font& font, const std::string& text)
    {
        auto found = std::find_if(m_entries.begin(), m_entries.end(),
            [&](const Entry& e) { return e.fontSerial == font.serial() && e.text == text; });
        if (found != m_entries.end())
            return found->size;
        if (m_entries.size() >= MaxEntries)
            m_entries.erase(m_entries.begin());
        m_entries.push_back(Entry { font.serial(), text, font.textSize(text) });
        return m_entries.back().size;
    }

private:
    static constexpr size_t MaxEntries = 8;

    struct Entry
    {
        uint64_t fontSerial;
        std::string text;
        Size size;
    };

    std::vector<Entry> m_entries;
};

TilePainter::TilePainter(const TileResources& resources, const SkinRegistry& skins)
    : m_resources(resources)
    , m_skins(skins)
    , m_backgrounds(std::make_unique<Backgrounds>())
    , m_textSizes(std::make_unique<TextSizes>())
{ }

TilePainter::~TilePainter() = default;

int TilePainter::itemsLeft(int height, const TileAppearance& appearance)
{
    const int shownSlots = (appearance.iconHidden ? 0 : 1) + (appearance.badgeHidden ? 0 : 1);
    const int columns = isCompact(height) ? shownSlots : std::min(shownSlots, 1);
    return std::max(6, CellSize * columns);
}

namespace {

// What every pass of one paint shares: the tile's rectangle, the skin's colours and band, and
// the fonts and pictures.
struct TileCanvas
{
    DrawSurface& surface;
    int x, y, w, h;
    const SkinColours& colours;
    int band;
    bool compact;
    // The compact tile lifts its icon and count into the middle of the band and the cell.
    int compactLift;
    const Font& normalFont;
    const Font& boldFont;
    const TileResources& resources;
    // Measures short texts that most paints repeat.
    const std::function<Size(const Font&, const std::string&)>& measure;
};

// The unread items, counted up to the limit: whether there are any needs only the first.
int unreadCount(const TileContent& content, int limit)
{
    std::lock_guard guard(content.itemLock());
    int unread = 0;
    const int count = content.itemCount();
    for (int index = 0; index < count && unread < limit; ++index) {
        const TileItemState state = content.itemState(index);
        if (!state.hidden && !state.visited)
            ++unread;
    }
    return unread;
}

// The icon; the program's own page pictures stand in for a missing one.
void paintIcon(const TileCanvas& tile, const TileContent& content, bool jobsQueued)
{
    DrawSurface& surface = tile.surface;
    const TileSlotContent slot = content.slot(IconSlotId::A);
    SlotDrawing icon;
    switch (slot.kind) {
    case TileSlotContent::Kind::Absent:
    case TileSlotContent::Kind::Failed:
        surface.setTextColor(Black);
        icon.picture = jobsQueued ? tile.resources.queryPage() : tile.resources.failedPage();
        break;
    case TileSlotContent::Kind::Downloading:
        icon.picture = tile.resources.queryPage();
        break;
    case TileSlotContent::Kind::Picture:
        icon.picture = slot.picture.get();
        break;
    case TileSlotContent::Kind::Text:
        setSlotText(icon, slot.text, tile.normalFont, tile.boldFont);
        break;
    }
    icon = measured(icon);
    if (icon.isSomething()) {
        const int left = tile.x + (CellSize - icon.size.width) / 2;
        int top = tile.y + tile.band + (CellSize - icon.size.height) / 2;
        if (tile.compact)
            top -= tile.compactLift;
        icon.draw(surface, left, top);
        if (icon.isText())
            surface.selectFont(tile.boldFont);
    }
}

// The unread count where the badge would be.
void paintUnreadCount(const TileCanvas& tile, const TileAppearance& appearance, int unread)
{
    // Not counted: the paint shows no slot column, where the count stands.
    if (unread < 0)
        return;
    const std::string count = unread > 99 ? std::string(">") : std::to_string(unread);
    const Size size = tile.measure(tile.boldFont, count);
    int left = tile.x + (CellSize - size.width) / 2;
    int top = tile.y + tile.band + CellSize + (CellSize - size.height) / 2 - tile.compactLift;
    if (tile.compact) {
        left += appearance.iconHidden ? 0 : 24;
        top -= CellSize;
    } else if (appearance.iconHidden) {
        top += 5 - CellSize;
    }
    if (tile.surface.showsAny(left, top, left + size.width, top + size.height))
        tile.surface.drawText(count, left, top, left + size.width, top + size.height);
}

// The badge, or the unread count in its place.
void paintBadge(
    const TileCanvas& tile, const TileContent& content, const TileAppearance& appearance, int unread)
{
    const TileSlotContent slot = content.slot(IconSlotId::B);
    SlotDrawing badge;
    switch (slot.kind) {
    case TileSlotContent::Kind::Absent:
    case TileSlotContent::Kind::Failed:
        break;
    case TileSlotContent::Kind::Downloading:
        badge.picture = tile.resources.queryPage();
        break;
    case TileSlotContent::Kind::Picture:
        badge.picture = slot.picture.get();
        break;
    case TileSlotContent::Kind::Text:
        setSlotText(badge, slot.text, tile.normalFont, tile.boldFont);
        break;
    }
    badge = measured(badge);
    if (!badge.isSomething()) {
        paintUnreadCount(tile, appearance, unread);
        return;
    }
    if (tile.compact) {
        badge.draw(tile.surface,
            tile.x + (appearance.iconHidden ? 0 : 24) + (CellSize - badge.size.width) / 2,
            tile.y + tile.band + (CellSize - badge.size.height) / 2 - tile.compactLift);
    } else {
        badge.draw(tile.surface, tile.x + (CellSize - badge.size.width) / 2,
            tile.y + (appearance.iconHidden ? 5 : CellSize) + (CellSize - badge.size.height) / 2);
    }
}

// The bevelled frame and its grip, fading to the focus colours while hovered.
void paintFrame(const TileCanvas& tile, const TileAppearance& appearance)
{
    DrawSurface& surface = tile.surface;
    const SkinColours& colours = tile.colours;
    const int x = tile.x;
    const int y = tile.y;
    const int w = tile.w;
    const int h = tile.h;
    Pen shadow(
        frameColour(colours.shadow, colours.focusshadow, appearance.hoverCounter, appearance.zoomDelay));
    surface.selectPen(&shadow);
    surface.line(x + w - 1, y, x + w - 1, y + h);
    surface.line(x, y + h - 1, x + w, y + h - 1);
    surface.line(x + w - 2, y + h - 5, x + w - 6, y + h - 1);
    Pen highlight(frameColour(
        colours.highlight, colours.focushighlight, appearance.hoverCounter, appearance.zoomDelay));
    surface.selectPen(&highlight);
    surface.line(x, y, x, y + h - 1);
    surface.line(x, y, x + w - 1, y);
    surface.line(x + w - 2, y + h - 4, x + w - 5, y + h - 1);
    surface.line(x + w - 2, y + h - 2, x + w - 3, y + h - 1);
    surface.selectPen(nullptr);
}

// The refresh activity strip.
void paintActivity(const TileCanvas& tile, const TileContent& content, const TileAppearance& appearance,
    bool refreshRequested)
{
    const Image* strip = nullptr;
    switch (content.activity()) {
    case TileActivity::Idle:
        strip = refreshRequested ? tile.resources.greyStrip() : nullptr;
        break;
    case TileActivity::Waiting:
        strip = tile.resources.greyStrip();
        break;
    case TileActivity::Running:
        strip = tile.resources.greenStrip();
        break;
    case TileActivity::RunningLong:
        strip = tile.resources.orangeStrip();
        break;
    }
    const int left = tile.x + tile.w - 10;
    const int top = tile.y + 1;
    if (strip && tile.surface.showsAny(left, top, left + ActivityFrameWidth, top + ActivityFrameHeight)) {
        strip->drawPart(tile.surface, left, top, ActivityFrameWidth * appearance.activityFrame, 0,
            ActivityFrameWidth, ActivityFrameHeight);
    }
}

// The items from the scroll position down to the bottom of the view, in the item area that
// starts at left. When the list ends above the bottom of a view it overflows, it starts again
// from the first item, so that autoscroll runs round seamlessly. Answers whether any item showed.
bool paintItems(
    const TileCanvas& tile, const TileContent& content, const TileAppearance& appearance, int left)
{
    DrawSurface& surface = tile.surface;
    const SkinColours& colours = tile.colours;
    bool metVisibleItem = false;
    std::lock_guard guard(content.itemLock());
    const int count = content.itemCount();
    int top = appearance.scrollY;
    bool walking = count > 0;
    for (int pass = 0; walking && pass < 2; ++pass) {
        for (int index = 0; index < count; ++index) {
            const TileItemState state = content.itemState(index);
            if (state.hidden)
                continue;
            // Items scrolled past cost no text: their size is known from the tile's layout.
            const std::optional<Size> known = content.knownItemSize(index);
            std::string title;
            const Font& font = state.bold ? tile.boldFont : tile.normalFont;
            if (!known)
                title = content.itemTitle(index);
            const Size size = known ? *known : font.textSize(title);
            top += size.height;
            if (top <= 0)
                continue;
            if (top >= appearance.viewHeight && size.height <= appearance.viewHeight) {
                walking = false;
                break;
            }
            metVisibleItem = true;
            Colour colour = colours.text;
            if (index == appearance.hoveredItem)
                colour = appearance.pressTime != 0 ? colours.pressedtext : colours.focustext;
            else if (state.visited)
                colour = colours.viewedtext;
            surface.setTextColor(colour);
            if (state.bold)
                surface.selectFont(tile.boldFont);
            if (known)
                title = content.itemTitle(index);
            const int itemLeft = tile.x + left + appearance.scrollX;
            const int itemTop = tile.y + top - size.height + ItemAreaTop;
            if (TextLineCache* lines = content.lineCache())
                surface.drawText(
                    *lines, title, itemLeft, itemTop, itemLeft + size.width, itemTop + size.height);
            else
                surface.drawText(title, itemLeft, itemTop, itemLeft + size.width, itemTop + size.height);
            if (colour != colours.text)
                surface.setTextColor(colours.text);
            if (state.bold)
                surface.selectFont(tile.normalFont);
        }
        if (!walking)
            break;
        const int contentHeight = top - appearance.scrollY;
        walking = pass == 0 && appearance.viewHeight < contentHeight && top < appearance.viewHeight;
    }
    return metVisibleItem;
}

}

TilePaintResult TilePainter::paint(DrawSurface& surface, int x, int y, int width, int height,
    const TileContent& content, const TileAppearance& appearance) const
{
    const Skin& skin = m_skins.current();
    const SkinSet set = content.isFresh() ? SkinSet::Fresh : SkinSet::Stale;
    const int band = skin.bandHeight(set);
    const std::function<Size(const Font&, const std::string&)> measure
        = [this](const Font& font, const std::string& text) { return m_textSizes->measure(font, text); };
    const TileCanvas tile { surface, x, y, width, height, skin.colours(set), band, isCompact(height),
        (band + 4) / 2, m_resources.normalFont(), m_resources.boldFont(), m_resources, measure };

    // Pass 1: the background and the band.
    const Image* bandImage = skin.grabTile(set);
    if (content.isAlerting() && skin.brightGrabTile())
        bandImage = skin.brightGrabTile();
    m_backgrounds->paint(surface, x, y, width, height, tile.colours, bandImage);

    // Pass 2: the unread count. Counting walks every item; a paint that shows no slot column
    // (a scroll step repaints the item area alone) only asks whether any item is unread.
    TilePaintResult result;
    const int left = itemsLeft(height, appearance);
    const bool slotsShow = surface.showsAny(x, y, x + std::min(left, width), y + height);
    result.unreadCount = unreadCount(content, slotsShow ? INT_MAX : 1);
    result.hasUnread = result.unreadCount > 0;
    if (!slotsShow && result.hasUnread)
        result.unreadCount = -1;
    const Colour countColour = result.hasUnread ? tile.colours.text : tile.colours.viewedtext;
    surface.setTextColor(countColour);
    surface.selectFont(tile.boldFont);

    // Pass 3: the icon.
    const bool jobsQueued = content.queuedJobs() > 0;
    if (!appearance.iconHidden)
        paintIcon(tile, content, jobsQueued);

    // Pass 4: the badge, or the unread count in its place.
    if (!appearance.badgeHidden) {
        surface.setTextColor(countColour);
        paintBadge(tile, content, appearance, result.unreadCount);
    }

    // Pass 5: the frame; pass 6: the refresh activity strip.
    paintFrame(tile, appearance);
    surface.selectFont(tile.normalFont);
    const bool refreshRequested = content.refreshRequested();
    paintActivity(tile, content, appearance, refreshRequested);

    // Pass 7: the item area, right of the shown slots.
    if (width <= left)
        return result;
    // A paint of the band or the slots alone leaves the items, and the lines kept for them, be.
    if (!surface.showsAny(x + left, y + ItemAreaTop, x + width - 2, y + height - 2))
        return result;
    surface.setTextColor(tile.colours.text);
    surface.clipTo(x + left, y + ItemAreaTop, x + width - 2, y + height - 2);

    // Pass 8: the items; pass 9: a status text when no item shows.
    const bool itemShown = paintItems(tile, content, appearance, left);
    if (TextLineCache* lines = content.lineCache())
        lines->endPaint();
    if (!itemShown) {
        const std::string text = jobsQueued || refreshRequested ? content.loadingText() : content.emptyText();
        surface.drawText(text, x + left, y + ItemAreaTop, x + width, y + height);
    }
    surface.clearClip();
    return result;
}
