// Nimbrel's entry point: the per-user instance guard, the second start, and the first start's
// start sequence and message loop.

#include "app/DesktopSession.h"
#include "app/StartSteps.h"
#include "core/CommandLine.h"
#include "core/Dispatcher.h"
#include "core/InstanceChannel.h"
#include "core/Lifecycle.h"
#include "core/Process.h"
#include "core/QuitSignals.h"
#include "core/Registry.h"
#include "core/SingleInstanceGuard.h"
#include "core/UserMessage.h"
#include "docs/TeskCollection.h"
#include "net/DownloadCache.h"
#include "prefs/Settings.h"
#include "script/ScriptEngine.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// A second start hands its request to the running instance and never waits for it.
int runSecondStart(const SingleInstanceGuard& guard)
{
    if (commandLineHasSwitch("/UNINSTALL")) {
        sendInstanceRequest(guard.socketPath(), InstanceRequest::Uninstall);
        return exitCodeSecondStart;
    }
    sendInstanceRequest(guard.socketPath(), InstanceRequest::Show);
    importTeskFile(commandLineText(), registryReadText(nimbrelRegistryKey, "RootDir").value_or(""));
    return exitCodeSecondStart;
}

bool hasDisplay()
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        const char* value = std::getenv(name);
        if (value && value[0])
            return true;
    }
    return false;
}

bool showsWindows()
{
    QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

// Ends the process when the loop has ended.
[[noreturn]] void runFirstStart(int& argc, char** argv)
{
    if (!hasDisplay()) {
        notice("no display found (DISPLAY is not set); running without windows");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Nimbrel");

    Dispatcher dispatcher;
    Process::dispatcher = &dispatcher;
    if (showsWindows()) {
        setMessageBoxHandler([](std::string_view caption, std::string_view text) {
            QMessageBox box(QMessageBox::Information, QString::fromUtf8(caption.data(), caption.size()),
                QString::fromUtf8(text.data(), text.size()), QMessageBox::Ok);
            box.exec();
        });
    }

    // Signals are taken before the instance can be reached: whoever finds its socket may
    // already end it with SIGTERM, and then the quit sequence runs as soon as the loop does.
    QuitSignals quitSignals;
    SingleInstanceGuard* guard = Process::instanceGuard;
    InstanceServer server(
        guard->socketPath(), [&dispatcher](int code) { dispatcher.postInstanceRequest(code); });
    if (!server.listen())
        notice("second starts cannot reach this instance (the instance socket cannot be made)");

    // Later services join the start sequence here, one line each (see core/Lifecycle.h).
    addStartStep(StartStep::Settings, [] { Settings::openForProcess(); });
    addStartStep(StartStep::DownloadCache, [] { DownloadCache::loadCache(Process::rootPath("/cache/")); });
    addStartStep(StartStep::ApplicationSettings, [] {
        if (Settings* settings = Process::settings; settings && Process::application)
            settings->applyTo(*Process::application);
    });
    static SkinRegistry* skins = nullptr;
    addStartStep(StartStep::Skins, [] { skins = &openSkinsForProcess(); });
    static DesktopSession* desktop = nullptr;
    addStartStep(StartStep::ApplicationWindows, [&dispatcher] {
        Application* application = Process::application;
        if (!application || !skins || !showsWindows())
            return;
        Settings* settings = Process::settings;
        Point titleBar { 50, 50 };
        if (settings && settings->root())
            titleBar = { settings->applicationValues().originX, settings->applicationValues().originY - 13 };
        DesktopServices services;
        services.originChanged = [](Point origin) {
            if (Settings* live = Process::settings)
                live->setOrigin(origin.x, origin.y);
        };
        services.emptyDownloadCache = [] {
            if (DownloadCache* cache = Process::downloadCache)
                cache->purgeAll();
        };
        services.developerMode = [] { return Process::developer.load(); };
        desktop = new DesktopSession(
            dispatcher, *application, *skins, titleBar, std::move(services), Process::ticker);
    });
    addStartStep(StartStep::Collection, [] {
        if (!desktop) {
            openCollectionForProcess();
            return;
        }
        openCollectionForProcess([](Application& application) { return desktop->makeCollectionHost(application); });
        if (TeskCollection* collection = Process::collection)
            desktop->collectionReady(*collection);
    });
    addQuitStep(QuitStep::CloseSettings, [] { Settings::closeForProcess(); });
    addQuitStep(QuitStep::BeforeExit, [] { ScriptEngine::instance().shutDown(); });

    start();
    int exitCode = QApplication::exec();
    server.close();
    runExitSteps();
    // Worker threads may still be inside their jobs and reach the dispatcher: the process ends
    // around them, before any of these objects is destroyed.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}

int main(int argc, char** argv)
{
    int exitCode = exitCodeForException;
    try {
        setCommandLine(argc, argv);
        static SingleInstanceGuard guard(SingleInstanceGuard::instanceName());
        Process::instanceGuard = &guard;
        if (!guard.acquire())
            exitCode = runSecondStart(guard);
        else
            runFirstStart(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Nimbrel: unexpected error: %s\n", error.what());
    } catch (...) {
        std::fputs("Nimbrel: unexpected error\n", stderr);
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
