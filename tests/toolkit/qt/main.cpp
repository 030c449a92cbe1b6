// The window tests run against a private X display with a window manager, started here
// before Qt so that the QApplication connects to it; listing the tests needs neither.
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "WindowTest.h"

namespace {

WindowSession* s_session = nullptr;
QtToolkit* s_toolkit = nullptr;

bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

}

WindowSession& WindowTest::session()
{
    return *s_session;
}

QtToolkit& WindowTest::toolkit()
{
    return *s_toolkit;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (onlyListing(argc, argv))
        return RUN_ALL_TESTS();

    WindowSession::Options options;
    options.trayHost = true;
    WindowSession session(options);
    if (!session.isRunning()) {
        std::fprintf(stderr, "No window session: %s\n", session.failure().c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_SCALE_FACTOR", "1", 1);
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    Dispatcher dispatcher;
    QtToolkit toolkit(dispatcher);
    s_session = &session;
    s_toolkit = &toolkit;
    int result = RUN_ALL_TESTS();
    s_toolkit = nullptr;
    s_session = nullptr;
    return result;
}
