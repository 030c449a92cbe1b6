#pragma once

#include "toolkit/Toolkit.h"

#include <memory>
#include <string_view>

class QApplication;

// The program's Qt application, made once by the entry point before any window: it runs the
// event loop and shows the messages the program has for the user before the toolkit exists.
class QtApplication
{
public:
    // argc and argv must outlive the object, as Qt keeps them. Under Wayland the application
    // goes through XWayland (see x11UnderWayland).
    QtApplication(int& argc, char** argv);
    ~QtApplication();
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    // Runs the event loop until the program quits; its exit code.
    int exec();
    // Whether this platform shows windows (the offscreen and minimal ones do not).
    static bool showsWindows();
    // Whether a modal dialog holds the program's input now.
    static bool modalDialogHoldsInput();

private:
    std::unique_ptr<QApplication> m_application;
};

// Whether Qt must be asked for its X11 platform: under a Wayland session that also offers an X
// display, when the user named no platform. The program's borderless windows place themselves,
// which Wayland does not let a window do.
bool x11UnderWayland(const char* waylandDisplay, const char* display, const char* qpaPlatform);

// Shows an OK message box and returns once the user has dismissed it. Owned by no window and
// modal to nothing: only its caller waits, and the program's other windows take input
// meanwhile. On the user-interface thread.
void showMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon);
