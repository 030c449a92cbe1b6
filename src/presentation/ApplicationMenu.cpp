/*
 * Builds the popup's entries from the actions' current state, tracks the popup, and maps the
 * chosen number back to one action call. The vendor and help addresses come from build macros with
 * defaults.
 */
#include "presentation/ApplicationMenu.h"

#include "presentation/ApplicationActions.h"
#include "toolkit/PopupMenu.h"

// The vendor's site is a setting of the build (-DNIMBREL_VENDOR_SITE=...).
#ifndef NIMBREL_VENDOR_SITE
#define NIMBREL_VENDOR_SITE "https://www.varnhold.example"
#endif
#ifndef NIMBREL_HELP_PAGE
#define NIMBREL_HELP_PAGE "nimbrelhelp"
#endif

ApplicationMenu::ApplicationMenu(Toolkit& toolkit, ApplicationActions& actions, std::string helpAddress)
    : m_toolkit(toolkit)
    , m_actions(actions)
    , m_helpAddress(std::move(helpAddress))
{ }

std::string ApplicationMenu::supportPageAddress()
{
    return std::string(NIMBREL_VENDOR_SITE) + "/support/";
}

std::string ApplicationMenu::helpPageAddress()
{
    return std::string(NIMBREL_VENDOR_SITE) + "/site.php?page=" + NIMBREL_HELP_PAGE;
}

void ApplicationMenu::build(PopupMenu& menu) const
{
    menu.addItem("Refresh Tesks", int(MenuCommand::RefreshTesks));
    // Clear Alerts is listed only while some Tesk alerts, so the entries shown vary. build and run
    // agree through the MenuCommand values, never through positions in the menu.
    if (m_actions.anyAlerting())
        menu.addItem("Clear Alerts", int(MenuCommand::ClearAlerts));
    menu.addItem(m_actions.isOnline() ? "Disconnect" : "Connect", int(MenuCommand::ToggleOnline));
    menu.addSeparator();
    menu.addItem(
        m_actions.preferencesShown() ? "Hide Preferences" : "Show Preferences", int(MenuCommand::TogglePreferences));
    menu.addSeparator();
    menu.addItem("Online Help", int(MenuCommand::OnlineHelp));
    if (m_actions.isMinimised()) {
        menu.addItem("Restore", int(MenuCommand::MinimiseOrRestore));
    } else {
        // Without a tray a minimised program would have no way back.
        menu.addItem("Minimize", int(MenuCommand::MinimiseOrRestore),
            m_actions.trayAvailable() ? MenuItemState::Normal : MenuItemState::Greyed);
    }
    menu.addSeparator();
    menu.addItem("Exit", int(MenuCommand::Exit));
}

int ApplicationMenu::open(Point at, Component* owner)
{
    PopupMenu menu(m_toolkit);
    build(menu);
    int chosen = menu.track(at.x, at.y, owner);
    // Zero means the menu was dismissed, so no command runs. The zero is still returned to the
    // caller.
    if (chosen != 0)
        run(chosen);
    return chosen;
}

bool ApplicationMenu::run(int command)
{
    // A number outside MenuCommand matches no case, falls out of the switch and answers false.
    switch (static_cast<MenuCommand>(command)) {
    case MenuCommand::RefreshTesks:
        m_actions.refreshAll();
        return true;
    case MenuCommand::ClearAlerts:
        m_actions.clearAlerts();
        return true;
    case MenuCommand::ToggleOnline:
        // Each toggle reads the state again when it runs, not the label the menu showed. A change
        // between opening and choosing therefore flips from the current state.
        m_actions.setOnline(!m_actions.isOnline());
        return true;
    case MenuCommand::TogglePreferences:
        m_actions.showPreferences(!m_actions.preferencesShown());
        return true;
    case MenuCommand::OnlineHelp:
        m_actions.openUrl(m_helpAddress);
        return true;
    case MenuCommand::MinimiseOrRestore:
        // Like the greyed Minimize entry, minimising without a tray does nothing, yet the command
        // still answers true.
        if (m_actions.isMinimised())
            m_actions.restore(true);
        else if (m_actions.trayAvailable())
            m_actions.minimise(true);
        return true;
    case MenuCommand::Exit:
        m_actions.quit();
        return true;
    }
    return false;
}
