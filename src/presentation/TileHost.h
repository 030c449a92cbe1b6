#pragma once

#include "toolkit/Geometry.h"

#include <cstdint>
#include <string_view>

class HoverTips;
class ImageStore;
class MonitorList;
class TeskDocument;
class TeskTile;
class TileRenderer;
struct CollectionSettings;

// What a Tesk tile asks of the desktop around it: the grid, the monitors, the other tiles, the
// tip, the renderer and the services its menu reaches. The desktop implements it; tests give
// a fake. Called on the user-interface thread, except requestPass.
class TileHost
{
public:
    virtual ~TileHost() = default;

    virtual Point gridOrigin() const = 0;
    virtual MonitorList& monitors() = 0;
    // The zoom and autoscroll values of the collection.
    virtual const CollectionSettings& collectionSettings() const = 0;
    // The height of the skin's title band (its grab tile), 5 without one.
    virtual int bandHeight() const = 0;
    virtual TileRenderer* renderer() = 0;
    // None until the hover tip exists.
    virtual HoverTips* tips() = 0;
    // The pictures of the Tesks' icon slots; none in a run that decodes no pictures.
    virtual const ImageStore* images() const = 0;

    // Natural size of an item title in the regular or the bold item font.
    virtual Point measureTitle(std::string_view title, bool bold) = 0;

    virtual TeskTile* activeTile() const = 0;
    virtual void setActiveTile(TeskTile*) = 0;
    // Restacks the shown tiles above the bars, the active one last.
    virtual void bringTilesToFront() = 0;
    // The tile is going away (called from its destructor, on any thread).
    virtual void forgetTile(TeskTile&) = 0;
    // Puts the tile on a free grid cell; a tile that is not new stays where it overlaps nothing.
    virtual void placeTile(TeskTile&, bool isNew) = 0;

    virtual void setOnline(bool) = 0;
    virtual bool developerMode() const = 0;
    // The Tesk's setup dialog: whether it has one, whether it is open, showing it.
    virtual bool hasSetup(const TeskDocument&) const = 0;
    virtual bool isSetupOpen(const TeskDocument&) const = 0;
    virtual void openSetup(TeskDocument&) = 0;
    virtual void emptyDownloadCache() = 0;
    // The program ends (a tile window's close request).
    virtual void quit() = 0;

    // The tile wants an animation pass (asked on the ticker's thread, with the tick's clock,
    // once until its pass has run): the host runs the pending pass of every tile that asked, on
    // the user-interface thread, with at most one pass queued at a time. A pass only the
    // autoscroll needs may come a tick later: the tile catches up with the ticks between.
    virtual void requestPass(TeskTile&, uint32_t clockMs, bool onlyAutoscroll) = 0;
};
