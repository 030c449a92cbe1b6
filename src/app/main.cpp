// Nimbrel's entry point: the per-user instance guard, the second start, and the first start's
// start sequence and message loop.

#include "app/Application.h"
#include "app/DesktopSession.h"
#include "app/ProgramServices.h"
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
#include "net/BrowserList.h"
#include "net/DownloadCache.h"
#include "net/CurlLoader.h"
#include "net/HttpClient.h"
#include "net/HttpWatch.h"
#include "net/NetworkSettings.h"
#include "prefs/Settings.h"
#include "script/ScriptEngine.h"

#include "toolkit/qt/QtApplication.h"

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

// Messages to the user show in a message box on the user-interface thread.
UserMessages::MessageBox messageBox(Dispatcher& dispatcher)
{
    return [&dispatcher](std::string_view caption, std::string_view text) {
        runOnUserInterfaceThread(
            &dispatcher, [caption, text] { showMessageBox(caption, text, MessageBoxIcon::Information); },
            Handover::Wait);
    };
}

// The ApplicationWindows start step: the desktop's windows and the tray, when there is a display.
void openWindows(ProgramServices& services)
{
    Application* application = services.application;
    if (!application || !services.skins || !QtApplication::showsWindows())
        return;
    Settings* settings = services.settings;
    Point titleBar { 50, 50 };
    if (settings && settings->root())
        titleBar = { settings->applicationValues().originX, settings->applicationValues().originY - 13 };
    DesktopServices desktopServices;
    desktopServices.originChanged = [&services](Point origin) {
        if (Settings* live = services.settings)
            live->setOrigin(origin.x, origin.y);
    };
    desktopServices.emptyDownloadCache = [&services] {
        if (DownloadCache* cache = services.downloadCache)
            cache->purgeAll();
    };
    desktopServices.developerMode = [] { return Process::developer.load(); };
    desktopServices.images = services.images;
    services.desktop = new DesktopSession(services.dispatcher, *application, *services.skins, titleBar,
        std::move(desktopServices), services.lifecycle.ticker(), services.settings, services.browsers);
}

// The Collection start step: the Tesks, with the desktop's host when there are windows.
void openTesks(ProgramServices& services)
{
    DesktopSession* desktop = services.desktop;
    if (!desktop) {
        openCollection(services);
        return;
    }
    openCollection(
        services, [desktop](Application& application) { return desktop->makeCollectionHost(application); });
    if (TeskCollection* collection = services.collection)
        desktop->collectionReady(*collection);
}

// Later services join the start sequence here, one line each (see core/Lifecycle.h).
void joinStartAndQuit(Lifecycle& lifecycle, ProgramServices& services)
{
    lifecycle.setApplicationFactory([&services] { return services.makeApplication(); });
    lifecycle.addStartStep(StartStep::Settings, [&services] {
        // Links open on the download thread from here on.
        services.browsers.setLaunchPool(services.lifecycle.jobPool());
        openSettings(services);
    });
    lifecycle.addStartStep(StartStep::DownloadCache, [&services] { openDownloadCache(services); });
    lifecycle.addStartStep(StartStep::ApplicationSettings, [&services] {
        Settings* settings = services.settings;
        Application* application = services.application;
        if (settings && application) {
            settings->applyTo(*application);
            settings->setApplication(application);
        }
    });
    lifecycle.addStartStep(StartStep::Skins, [&services] { openSkins(services); });
    lifecycle.addStartStep(StartStep::ApplicationWindows, [&services] { openWindows(services); });
    lifecycle.addStartStep(StartStep::Collection, [&services] { openTesks(services); });
    lifecycle.addQuitStep(QuitStep::CloseSettings, [&services] { closeSettings(services); });
    lifecycle.addQuitStep(QuitStep::BeforeExit, [&services] { services.scriptEngine.shutDown(); });
}

// Ends the process when the loop has ended. Everything built here lives until then: the function
// never returns.
[[noreturn]] void runFirstStart(int& argc, char** argv, SingleInstanceGuard& guard)
{
    if (!hasDisplay()) {
        notice("no display found (DISPLAY is not set); running without windows");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Tiles repaint small areas many times a second. Through shared memory Qt waits for a round
    // trip to the X server before each repaint of an area it flushed (and the server's answer
    // wakes its event thread); sent over the connection instead, a repaint costs no round trip
    // and less time. A value the user set stays.
    ::setenv("QT_XCB_NO_MITSHM", "1", 0);
    QtApplication application(argc, argv);

    Dispatcher dispatcher;
    // Nimbrel keeps its Tesks' network failures silent: the client has no failure sink.
    HttpWatch httpWatch;
    NetworkSettingsHolder network;
    const CurlLoader curl;
    const HttpClient http(&curl, &httpWatch, nullptr, &network);
    // With windows, the user sees the start's messages and the scripts' alerts in a box.
    const UserMessages messages = QtApplication::showsWindows() ? UserMessages(messageBox(dispatcher)) : UserMessages();
    Lifecycle lifecycle(&dispatcher, &guard, { &httpWatch }, &messages);
    BrowserList browsers;
    ScriptEngine scriptEngine;
    ProgramServices services { lifecycle, dispatcher, guard, browsers, network, http, scriptEngine };

    // Signals are taken before the instance can be reached: whoever finds its socket may
    // already end it with SIGTERM, and then the quit sequence runs as soon as the loop does.
    QuitSignals quitSignals(lifecycle);
    InstanceServer server(guard.socketPath(), [&dispatcher, &lifecycle](int code) {
        dispatcher.post([&lifecycle, code] { lifecycle.handleInstanceRequest(code); });
    });
    if (!server.listen())
        notice("second starts cannot reach this instance (the instance socket cannot be made)");

    joinStartAndQuit(lifecycle, services);
    lifecycle.start();
    int exitCode = application.exec();
    server.close();
    lifecycle.runExitSteps();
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
        if (!guard.acquire())
            exitCode = runSecondStart(guard);
        else
            runFirstStart(argc, argv, guard);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Nimbrel: unexpected error: %s\n", error.what());
    } catch (...) {
        std::fputs("Nimbrel: unexpected error\n", stderr);
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
