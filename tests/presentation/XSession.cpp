/*
 * Drives a desktop session for tests by running xdotool through m_desktop. It finds the program's
 * visible windows and the tray panel by parsing window geometry, and it moves, presses and
 * releases the pointer and sends keys. startTrayHost starts a bottom panel and waits until
 * trayPanel sees it. visibleWindows then uses that panel to drop the tray icon from the window
 * list. Queries return empty results when the session is not running.
 */
#include "presentation/XSession.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace {

// Splits on any whitespace, so an argument containing spaces cannot reach xdotool as one word.
std::vector<std::string> split(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

}

XSession::XSession() = default;

XSession::~XSession() = default;

std::string XSession::xdotool(const std::string& arguments) const
{
    if (!isRunning())
        return {};
    // Each word becomes its own argument, with the command name put first.
    std::vector<std::string> args = split(arguments);
    args.insert(args.begin(), "xdotool");
    // A search that finds nothing fails, with nothing to tell.
    return m_desktop.run(args).value_or(std::string());
}

std::optional<Rect> XSession::geometryOf(const std::string& window) const
{
    std::map<std::string, int> values;
    for (const std::string& line : split(xdotool("getwindowgeometry --shell " + window))) {
        // getwindowgeometry --shell prints lines such as WIDTH=300. Each line is split at its
        // first '=' and the value is read with atoi, which gives 0 for text that is not a number.
        auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    // A width of 0 or 1 counts as no usable window. A missing X, Y or HEIGHT reads as 0 because
    // operator[] inserts it.
    if (!values.count("WIDTH") || values["WIDTH"] <= 1)
        return std::nullopt;
    return Rect::fromSize(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

std::vector<Rect> XSession::visibleWindows(pid_t pid) const
{
    std::optional<Rect> panel = trayPanel();
    std::vector<Rect> result;
    for (const std::string& id :
        split(xdotool("search --onlyvisible --pid " + std::to_string(pid) + " --class nimbrel"))) {
        std::optional<Rect> r = geometryOf(id);
        // The program's icon in the tray host's panel is no window of its own on the desktop.
        if (r
            && !(panel && panel->contains({ r->left, r->top })
                && panel->contains({ r->right - 1, r->bottom - 1 })))
            result.push_back(*r);
    }
    return result;
}

bool XSession::startTrayHost()
{
    PrivateDisplay::TrayHostOptions panel;
    panel.atTop = false;
    panel.height = 32;
    if (!m_desktop.startTrayHost(panel))
        return false;
    // A busy machine may take a while to map the panel.
    for (int i = 0; i < 600; ++i) {
        if (trayPanel())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::optional<Rect> XSession::trayPanel() const
{
    if (!m_desktop.hasTrayHost())
        return std::nullopt;
    // The first visible trayer window whose geometry parses with a width above 1 is taken as the
    // panel.
    for (const std::string& id : split(xdotool("search --onlyvisible --class trayer"))) {
        if (std::optional<Rect> r = geometryOf(id))
            return r;
    }
    return std::nullopt;
}

bool XSession::waitForWindows(pid_t pid, const std::function<bool(const std::vector<Rect>&)>& condition,
    std::chrono::seconds limit) const
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition sees a fresh window list on each poll, 100 ms apart. With a limit of zero or
    // less it is never called, and the result is false.
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition(visibleWindows(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void XSession::moveTo(Point p) const
{
    xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
}

void XSession::press(int button) const
{
    xdotool("mousedown " + std::to_string(button));
}

void XSession::release(int button) const
{
    xdotool("mouseup " + std::to_string(button));
}

void XSession::click(Point p, int button) const
{
    moveTo(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    xdotool("click " + std::to_string(button));
}

void XSession::drag(Point from, Point to) const
{
    moveTo(from);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    press(1);
    for (int step = 1; step <= 10; ++step) {
        // Each step moves a tenth of the way, rounded by integer division. From x 0 to 25, step 1
        // gives 2 and step 10 gives exactly 25, so the last move lands on the target.
        moveTo({ from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10 });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release(1);
}

void XSession::key(const std::string& name) const
{
    xdotool("key " + name);
}
