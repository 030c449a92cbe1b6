#pragma once

// The toolkit's numbers in one place: peer kinds, the commands a component gives its peer,
// and the events a peer reports. Listeners dispatch on the component's id and these codes.

// What the peer factory builds for a component. Kinds without a native peer yet answer none.
enum class PeerKind : int {
    Canvas = 1,
    FrameWindow = 2,
    Label = 3,
    PushButton = 4,
    CheckBox = 5,
    SeparatorLine = 6,
    TextField = 7,
    TextArea = 8,
    LevelBar = 9,
    TabControl = 10,
    ScrollPane = 11,
    List = 12,
    AppFrame = 13,
    Slider = 14,
    DropDownList = 15,
    RadioButton = 16,
};

// Commands every peer kind understands (kinds with nothing to do answer true), then the
// commands of single kinds (100 and above).
enum class PeerCommand : int {
    Deliver = 0, // reserved: native messages reach Qt peers through their own event handlers
    Attach = 1, // args.component; frames and the application frame create their window here
    ParentChanged = 2, // create the window under a parent that has one, destroy it without parent
    Show = 4, // args.flag
    SetBounds = 5, // args.batch (may be null), args.rect
    SetFont = 7,
    SetEnabled = 8,
    Focus = 9,
    CreateWindow = 51, // runs on the user-interface thread only
    Invalidate = 52, // args.rect (empty: everything), args.flag: erase, args.value 1: paint at once
    PreferredSize = 53, // args.size (out), args.value: width hint

    // Canvas (kind 1) and application frame (kind 13).
    SetCursor = 100, // args.value: a CursorShape
    IsFullyVisible = 101, // answers whether all four corner pixels show this window
    Move = 102, // args.rect.left, args.rect.top: keeps the size
    Resize = 103, // args.rect.width(), args.rect.height()
    SetZOrder = 104, // args.other: the window to go behind or none; args.flag: activate
    SetTopmost = 105, // args.flag
    SetAlpha = 106, // args.value: 0 to 255
    Close = 107, // raises CloseQuery like the window manager's close request

    // Application frame (kind 13): the tray icon and the minimize animation.
    SetTrayIcon = 120, // args.value: tray frame 0 to 11, args.text: the tip; shows the icon
    SetTrayTip = 121, // args.text
    RemoveTrayIcon = 122,
    IsTrayAvailable = 123, // answers whether a system tray exists now
    SetBigIcon = 124, // args.text: artwork name of the program's large icon
    Animate = 125, // args.flag: true shows (from the tray to args.rect), false hides
    TrayIconGeometry = 126, // args.rectOut (out); answers false when unknown
};

// Kinds of handleEvent: a peer event for the listener, and the dialog keys.
enum class EventKind : int {
    Peer = 50,
    DialogKey = 209,
};

// param1 of a DialogKey event.
enum class DialogKey : int {
    Escape = 0,
    Enter = 1,
};

// Event codes reported to EventListener::onEvent.
enum class EventCode : int {
    CloseQuery = 256, // param1: bool* allow flag, initially true; clear it to keep the window
    AppActivate = 257, // param1: 1 activated, 0 deactivated
    Click = 512,
    MouseMove = 768, // param1: button state (bit 0 left down), param2: packed client position
    LeftDown = 769, // canvas as MouseMove; tray: param1 packed screen position, param2 0
    LeftUp = 770,
    LeftDoubleClick = 771,
    RightUp = 776,
    MouseWheel = 784, // param1: Point* screen position, param2: wheel delta
    KeyDown = 1025, // param1: key code
    RowClick = 1280, // param1: row, param2: packed position
    RowDoubleClick = 1281,
    RowChanged = 1282, // param1: row, param2: check state before the change
    SelectionChanged = 1536,
    ValueChanged = 1792,
};

// Button state bits of mouse events.
constexpr long LeftButtonDown = 1;
constexpr long RightButtonDown = 2;
