/*
 * Forward declarations of the document layer's types, including the one-byte TagId enum, so
 * headers can name them without their definitions.
 */
#pragma once

class CollectionHost;
struct CollectionSettings;
struct DynamicPreference;
class FolderWatchJob;
class IconSlot;
class ItemClickHandler;
class KeywordList;
class MarkupHandler;
class MarkupNode;
class MarkupPath;
class MarkupReader;
class MarkupWriter;
class TeskCollection;
class TeskDocument;
class TeskItem;
class TextBuffer;
class TileView;
class TreeBuilder;
enum class TagId : unsigned char;
