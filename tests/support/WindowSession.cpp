/*
 * Wraps a PrivateDisplay as the process's X session. The constructor saves the old DISPLAY, points
 * DISPLAY at the private display, and records whether it came up (with the tray host, when asked
 * for); the destructor puts the old value back or removes it. Every helper goes through run, which
 * runs an X tool and hands back its standard output, and then works on that text. The xdotool
 * calls only report success, while geometry, property, stackingOrder and activeWindow pick values
 * out of xwininfo and xprop output.
 */
#include "support/WindowSession.h"

#include <cstdlib>
#include <sstream>

namespace {

// Base 0 lets strtoull read the "0x" hexadecimal ids that the X tools print; text with no number
// gives 0.
uint64_t parseWindow(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 0);
}

PrivateDisplay::Options displayOptions(const WindowSession::Options& options)
{
    PrivateDisplay::Options display;
    display.width = options.width;
    display.height = options.height;
    return display;
}

}

WindowSession::WindowSession()
    : WindowSession(Options {})
{ }

WindowSession::WindowSession(const Options& options)
    : m_desktop(displayOptions(options))
{
    if (const char* display = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = display;
    }
    if (!m_desktop.display().empty())
        setenv("DISPLAY", m_desktop.display().c_str(), 1);
    // startTrayHost runs only when a tray host was asked for and the display is already up,
    // because && stops at the first false.
    m_running = m_desktop.isRunning() && (!options.trayHost || m_desktop.startTrayHost({}));
}

WindowSession::~WindowSession()
{
    // Restores exactly what the constructor found, including no DISPLAY at all.
    if (m_hadDisplay)
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

std::optional<std::string> WindowSession::run(const std::vector<std::string>& arguments) const
{
    return m_desktop.run(arguments);
}

bool WindowSession::waitUntil(const std::vector<std::string>& arguments, const std::string& needle,
    std::chrono::milliseconds limit) const
{
    return m_desktop.waitUntil(arguments, needle, limit);
}

bool WindowSession::movePointer(int x, int y) const
{
    return run({ "xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y) }).has_value();
}

bool WindowSession::pressButton(int button) const
{
    return run({ "xdotool", "mousedown", std::to_string(button) }).has_value();
}

bool WindowSession::releaseButton(int button) const
{
    return run({ "xdotool", "mouseup", std::to_string(button) }).has_value();
}

bool WindowSession::click(int button) const
{
    return run({ "xdotool", "click", std::to_string(button) }).has_value();
}

bool WindowSession::pressKey(const std::string& keys) const
{
    return run({ "xdotool", "key", keys }).has_value();
}

std::optional<WindowSession::Geometry> WindowSession::geometry(uint64_t window) const
{
    auto out = run({ "xwininfo", "-id", std::to_string(window) });
    if (!out)
        return std::nullopt;
    Geometry g;
    std::istringstream lines(*out);
    std::string line;
    int found = 0;
    // Takes the text after the first colon; atoi skips the leading blanks, so "  Width: 640" gives
    // 640.
    auto value = [](const std::string& l) { return std::atoi(l.substr(l.find(':') + 1).c_str()); };
    while (std::getline(lines, line)) {
        if (line.find("Absolute upper-left X:") != std::string::npos)
            g.x = value(line), ++found;
        else if (line.find("Absolute upper-left Y:") != std::string::npos)
            g.y = value(line), ++found;
        else if (line.find("Width:") != std::string::npos)
            g.width = value(line), ++found;
        else if (line.find("Height:") != std::string::npos)
            g.height = value(line), ++found;
    }
    // All four lines must be seen; a partial answer counts as no geometry.
    if (found < 4)
        return std::nullopt;
    return g;
}

std::vector<uint64_t> WindowSession::stackingOrder() const
{
    std::vector<uint64_t> windows;
    auto value = property(0, "_NET_CLIENT_LIST_STACKING");
    if (!value)
        return windows;
    std::istringstream items(*value);
    std::string item;
    // For "window id # 0x1a00003, 0x1c00007", the text is split at commas and each item is read
    // from its "0x", giving two ids, bottom to top.
    while (std::getline(items, item, ',')) {
        size_t at = item.find("0x"); // the first item follows "window id # "
        if (at != std::string::npos)
            windows.push_back(parseWindow(item.substr(at)));
    }
    return windows;
}

uint64_t WindowSession::activeWindow() const
{
    auto value = property(0, "_NET_ACTIVE_WINDOW");
    if (!value)
        return 0;
    size_t at = value->find("0x");
    return at == std::string::npos ? 0 : parseWindow(value->substr(at));
}

std::optional<std::string> WindowSession::property(uint64_t window, const std::string& name) const
{
    std::vector<std::string> arguments { "xprop" };
    // Window 0 stands for the root window, which is how stackingOrder and activeWindow use it.
    if (window == 0)
        arguments.push_back("-root");
    else
        arguments.insert(arguments.end(), { "-id", std::to_string(window) });
    arguments.push_back(name);
    auto out = run(arguments);
    if (!out)
        return std::nullopt;
    size_t equals = out->find(" = ");
    if (equals == std::string::npos) {
        // "NAME(TYPE):  ATOM..." for some types, "not found." when absent.
        size_t colon = out->find(':');
        if (out->find("not found") != std::string::npos || colon == std::string::npos)
            return std::nullopt;
        std::string rest = out->substr(colon + 1);
        rest.erase(0, rest.find_first_not_of(' '));
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' '))
            rest.pop_back();
        return rest;
    }
    // For "WM_NAME(STRING) = x\n", the value is the text after " = ", with the trailing newline
    // and blanks cut.
    std::string rest = out->substr(equals + 3);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' '))
        rest.pop_back();
    return rest;
}

bool WindowSession::waitForWindow(uint64_t window, std::chrono::milliseconds limit) const
{
    // Polls xwininfo through waitUntil until its output mentions IsViewable or the limit passes.
    return waitUntil({ "xwininfo", "-id", std::to_string(window) }, "IsViewable", limit);
}

bool WindowSession::isViewable(uint64_t window) const
{
    auto out = run({ "xwininfo", "-id", std::to_string(window) });
    return out && out->find("IsViewable") != std::string::npos;
}
