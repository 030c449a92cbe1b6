#pragma once

class CollectionHost;
class FolderWatchJob;
class IconSlot;
class ItemClickHandler;
class KeywordList;
class TeskCollection;
class TeskDocument;
class TeskItem;
class TextBuffer;
class TileView;
