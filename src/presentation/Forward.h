/*
 * Forward declarations of the presentation types, so headers can name them by pointer or reference
 * without including them.
 */
#pragma once

class AlertPulse;
class GrabTileFetcher;
class Skin;
struct SkinColours;
class SkinLoader;
class SkinRegistry;
class SkinRegistryListener;
class TileContent;
struct TileAppearance;
struct TileItemState;
struct TilePaintResult;
class TilePainter;
class TileResources;
struct TileSlotContent;
class TrayAnimation;
