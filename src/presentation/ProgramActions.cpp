/*
 * Carries out the tray's and the menu's actions by forwarding each one. Window and online state go
 * to the Application's commands, and alerts and refreshes go to the collection when one is set.
 * Links go to the browser list, and window questions go to the Windows functions.
 */
#include "presentation/ProgramActions.h"

#include "docs/TeskCollection.h"
#include "net/BrowserList.h"
#include "presentation/ApplicationCommands.h"
#include "presentation/BarRequests.h"
#include "presentation/TrayIcon.h"

ProgramActions::ProgramActions(
    ApplicationCommands& application, TeskCollection* collection, BrowserList& browsers)
    : m_application(application)
    , m_collection(collection)
    , m_browsers(browsers)
{ }

bool ProgramActions::isMinimised() const
{
    return m_application.isMinimised();
}

void ProgramActions::minimise(bool animate)
{
    m_application.minimise(animate);
}

void ProgramActions::restore(bool animate)
{
    m_application.restore(animate);
}

void ProgramActions::bringToFront(bool activate)
{
    m_application.bringToFront(activate);
}

bool ProgramActions::barsFullyVisible()
{
    // The function is checked for emptiness before it is called.
    return m_windows.barsFullyVisible && m_windows.barsFullyVisible();
}

bool ProgramActions::dialogActive()
{
    return m_windows.dialogActive && m_windows.dialogActive();
}

bool ProgramActions::trayAvailable()
{
    // Without a tray icon the answer is false; with one, both isPresent and checkTray must hold.
    return m_tray && m_tray->isPresent() && m_tray->checkTray();
}

bool ProgramActions::isOnline() const
{
    return m_application.online();
}

void ProgramActions::setOnline(bool online)
{
    m_application.setOnline(online);
}

void ProgramActions::refreshAll()
{
    // With no collection, refreshing all sets the Application online instead.
    if (m_collection)
        m_collection->refreshAll();
    else
        m_application.setOnline(true);
}

bool ProgramActions::anyAlerting() const
{
    return m_collection && m_collection->anyAlerting();
}

void ProgramActions::clearAlerts()
{
    if (m_collection)
        m_collection->clearAlerts();
}

bool ProgramActions::preferencesShown() const
{
    return m_windows.preferencesShown && m_windows.preferencesShown();
}

void ProgramActions::showPreferences(bool shown)
{
    if (m_windows.showPreferences)
        m_windows.showPreferences(shown);
}

void ProgramActions::openUrl(std::string_view address)
{
    // Links open through the browser list with a deferred launch.
    m_browsers.openUrl(address, BrowserList::Launch::Deferred);
}

void ProgramActions::quit()
{
    // The Application's exit command runs the quit sequence it was given.
    m_application.onCommand(static_cast<int>(BarCommand::Exit));
}
