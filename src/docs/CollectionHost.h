#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class TeskDocument;
class TileView;

// What the Tesk collection asks of the application around it: the online state, the windows,
// the tray icon and the preferences window's list of Tesks. The Application implements it;
// without a host the collection runs headless and on line, without tiles. Calls come from the
// user-interface thread, the folder watch's thread and the ticker thread, and never wait for
// the user-interface thread.
class CollectionHost
{
public:
    virtual ~CollectionHost() = default;

    virtual bool isOnline() const = 0;
    virtual void setOnline(bool) = 0;
    virtual bool alwaysOnTop() const = 0;
    virtual uint8_t alpha() const = 0;
    virtual void restoreIfMinimised() = 0;
    // Raises the main window and the tiles, activating the main window.
    virtual void bringToFront() = 0;
    // The tiles changed: the main window lays out again.
    virtual void layoutMainWindow() = 0;
    // Whether any Tesk has script jobs queued (the main window's refresh animation).
    virtual void setRefreshing(bool) = 0;
    virtual void openLink(std::string_view) = 0;

    // A new tile for the document, or null when there are no windows.
    virtual std::unique_ptr<TileView> createTile(TeskDocument&) = 0;

    // The tray icon.
    virtual void setTrayBusy(bool) = 0;
    virtual void setTrayTooltip(std::string_view) = 0;
    virtual void advanceTrayAnimation() = 0;
    // Back to the first frame, when an animation frame shows.
    virtual void resetTrayAnimation() = 0;
    // The current skin's alert glow, 0 to 14.
    virtual void setGlowLevel(int) = 0;

    // The preferences window's list of Tesks: one row per Tesk, at the Tesk's index.
    virtual void teskRowAdded(int index, std::string_view title, bool shown) = 0;
    virtual void teskRowRemoved(int index) = 0;
};
