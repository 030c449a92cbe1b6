/*
 * Adapts the Application to the collection's host interface. Reads of online, always-on-top and
 * alpha go straight to the Application. setOnline and the window operations are handed to the
 * user-interface thread through runOnUserInterfaceThread. Links go to the browser list with a
 * deferred launch.
 */
#include "app/ApplicationCollectionHost.h"

#include "app/Application.h"
#include "core/Dispatcher.h"
#include "net/BrowserList.h"

#include <functional>

ApplicationCollectionHost::ApplicationCollectionHost(
    Application& application, Dispatcher* dispatcher, BrowserList& browsers)
    : m_application(application)
    , m_dispatcher(dispatcher)
    , m_browsers(browsers)
{ }

bool ApplicationCollectionHost::isOnline() const
{
    return m_application.online();
}

void ApplicationCollectionHost::setOnline(bool online)
{
    // The lambda captures the Application itself by reference, so that object must still exist
    // when the queued call runs.
    Application& application = m_application;
    runOnUserInterfaceThread(m_dispatcher, [&application, online] { application.setOnline(online); });
}

bool ApplicationCollectionHost::alwaysOnTop() const
{
    return m_application.alwaysOnTop();
}

uint8_t ApplicationCollectionHost::alpha() const
{
    return m_application.alpha();
}

void ApplicationCollectionHost::restoreIfMinimised()
{
    Application& application = m_application;
    runOnUserInterfaceThread(m_dispatcher, [&application] {
        // The window is restored without animation, and only if it is still minimised when the
        // call runs.
        if (application.isMinimised())
            application.restore(false);
    });
}

void ApplicationCollectionHost::bringToFront()
{
    Application& application = m_application;
    runOnUserInterfaceThread(m_dispatcher, [&application] { application.bringToFront(true); });
}

void ApplicationCollectionHost::openLink(std::string_view link)
{
    m_browsers.openUrl(link, BrowserList::Launch::Deferred);
}
