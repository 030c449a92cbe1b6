/*
 * Paints a tile without a skin in one pass. It draws the face, a 5-pixel band along the top and
 * the frame, then the visible item titles clipped inside the frame below the band. When no item
 * was drawn, it shows the status text instead. Items are walked under the content's item lock. The
 * result counts the visible items not yet visited, including those scrolled out of view.
 */
#include "presentation/PlainTileRenderer.h"

#include "core/Lock.h"
#include "gfx/Brush.h"
#include "gfx/DrawSurface.h"
#include "gfx/Font.h"
#include "gfx/Pen.h"
#include "presentation/TileContent.h"
#include "presentation/TileResources.h"

#include <mutex>
#include <string>

namespace {

constexpr Colour Face = Colour::fromRgb(0xFFFFFF);
constexpr Colour Band = Colour::fromRgb(0xC4C4C4);
constexpr Colour Frame = Colour::fromRgb(0x000000);
constexpr Colour Text = Colour::fromRgb(0x000000);
constexpr Colour Visited = Colour::fromRgb(0x808080);
constexpr Colour Hovered = Colour::fromRgb(0xE8E8F8);

}

PlainTileRenderer::PlainTileRenderer(const TileResources& resources)
    : m_resources(resources)
{ }

TilePaintResult PlainTileRenderer::paint(DrawSurface& surface, int x, int y, int width, int height,
    const TileContent& content, const TileAppearance& appearance)
{
    TilePaintResult result;
    Brush face(Face);
    surface.selectBrush(&face);
    surface.rectangle(x, y, x + width, y + height);
    Brush band(Band);
    surface.selectBrush(&band);
    surface.rectangle(x, y, x + width, y + 5);
    surface.selectBrush(nullptr);
    Pen frame(Frame);
    surface.selectPen(&frame);
    surface.rectangle(x, y, x + width, y + height);
    surface.selectPen(nullptr);

    // A tile 26 pixels high or less indents its text 52 pixels instead of 26, and the scroll
    // offsets shift it further. For example, a height of 26 and scrollX 0 give left = x + 52.
    int left = x + (height > 26 ? 26 : 52) + appearance.scrollX;
    int top = y + 7 + appearance.scrollY;
    // The clip keeps the frame and the band from being painted over.
    surface.clipTo(x + 1, y + 6, x + width - 1, y + height - 1);
    bool drewItem = false;
    {
        std::lock_guard lock(content.itemLock());
        int count = content.itemCount();
        for (int i = 0; i < count; ++i) {
            TileItemState state = content.itemState(i);
            if (state.hidden)
                continue;
            // Unread items are counted even when they are scrolled out of view.
            if (!state.visited) {
                result.hasUnread = true;
                ++result.unreadCount;
            }
            const Font& font = state.bold ? m_resources.boldFont() : m_resources.normalFont();
            // Measured as the tile measures items, so that rows and hover spans agree.
            std::string title = content.itemTitle(i);
            int lineHeight = font.textSize(title).height;
            // Rows outside the tile are not drawn but still advance top. For example, with y 0,
            // height 100, top -20 and a line height of 15, the row ends at -5 and is skipped.
            if (top + lineHeight > y && top < y + height) {
                if (i == appearance.hoveredItem) {
                    Brush hover(Hovered);
                    surface.selectBrush(&hover);
                    surface.rectangle(x + 1, top, x + width - 1, top + lineHeight);
                    surface.selectBrush(nullptr);
                }
                surface.selectFont(font);
                surface.setTextColor(state.visited ? Visited : Text);
                surface.drawText(title, left, top, x + width - 2, top + lineHeight);
            }
            top += lineHeight;
            // Any item that is not hidden sets this, even one off screen, so the status text is
            // not drawn over scrolled items.
            drewItem = true;
        }
    }
    if (!drewItem) {
        surface.selectFont(m_resources.normalFont());
        surface.setTextColor(Text);
        // Loading text shows while jobs are queued; otherwise the empty text shows.
        std::string status = content.queuedJobs() > 0 ? content.loadingText() : content.emptyText();
        surface.drawText(status, left, y + 7, x + width - 2, y + height - 2);
    }
    surface.clearClip();
    return result;
}
