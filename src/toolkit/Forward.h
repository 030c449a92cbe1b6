/*
 * Forward declarations of the toolkit's classes, structs and enums, so headers can name them by
 * pointer or reference; each enum states its underlying type, as a forward declaration requires.
 */
#pragma once

class AppFrame;
class Canvas;
class Component;
class ComponentObserver;
class Container;
class EventListener;
class LayoutManager;
class MonitorList;
class MonitorSource;
class Painter;
class Peer;
class PopupMenu;
class Toolkit;
class WheelRouter;
class WindowPosBatch;
struct PeerArgs;
struct Point;
struct Rect;
enum class CursorShape : unsigned char;
enum class DialogKey : int;
enum class EventCode : int;
enum class EventKind : int;
enum class PeerCommand : int;
enum class PeerKind : int;
