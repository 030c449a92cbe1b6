/*
 * Wraps the application frame's peer. Each tray, icon and animation call packs its values into
 * PeerArgs and runs one peer command. The constructor creates the window at once, so later tray
 * calls have a window to act on. The two queries ask the peer directly and answer false or none
 * when there is no peer.
 */
#include "toolkit/AppFrame.h"

#include "toolkit/Peer.h"

AppFrame::AppFrame(Toolkit& toolkit)
    : Component(toolkit, PeerKind::AppFrame)
{
    // The owner window exists from the start: the tray and the activation need it.
    command(PeerCommand::CreateWindow);
}

AppFrame::~AppFrame()
{
    releasePeer();
}

void AppFrame::setTrayIcon(int frame, std::string_view tip)
{
    PeerArgs args;
    args.value = frame;
    args.text = tip;
    command(PeerCommand::SetTrayIcon, args);
}

void AppFrame::setTrayTip(std::string_view tip)
{
    PeerArgs args;
    args.text = tip;
    command(PeerCommand::SetTrayTip, args);
}

void AppFrame::removeTrayIcon()
{
    command(PeerCommand::RemoveTrayIcon);
}

bool AppFrame::isTrayAvailable()
{
    return peer() && peer()->handle(PeerCommand::IsTrayAvailable, {});
}

std::optional<Rect> AppFrame::trayIconGeometry()
{
    Rect geometry;
    PeerArgs args;
    args.rectOut = &geometry;
    // The peer writes into geometry through rectOut, and the result is used only when the command
    // answers true.
    if (!peer() || !peer()->handle(PeerCommand::TrayIconGeometry, args))
        return std::nullopt;
    return geometry;
}

void AppFrame::setBigIcon(std::string_view artworkName)
{
    PeerArgs args;
    args.text = artworkName;
    command(PeerCommand::SetBigIcon, args);
}

void AppFrame::animate(FrameAnimation direction, const Rect& rect)
{
    PeerArgs args;
    // Show sends a true flag and Hide a false one.
    args.flag = direction == FrameAnimation::Show;
    args.rect = rect;
    command(PeerCommand::Animate, args);
}
