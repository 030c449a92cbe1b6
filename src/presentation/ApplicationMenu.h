#pragma once

#include "toolkit/Geometry.h"

#include <string>

class ApplicationActions;
class Component;
class PopupMenu;
class Toolkit;

// The application menu's command numbers, as the popup menu answers them.
enum class MenuCommand : int {
    RefreshTesks = 1,
    ToggleOnline = 2,
    TogglePreferences = 3,
    OnlineHelp = 4,
    MinimiseOrRestore = 5,
    Exit = 6,
    ClearAlerts = 7,
};

// The menu of the tray icon and of a right click on the bars: Refresh Tesks, Clear Alerts
// (only while a Tesk alerts), Connect or Disconnect, Show or Hide Preferences, Online Help,
// Minimize or Restore, Exit. Built afresh at each opening from the program's state; used on
// the user-interface thread.
class ApplicationMenu
{
public:
    // The help entry opens helpAddress; by default the vendor's support page.
    ApplicationMenu(Toolkit&, ApplicationActions&, std::string helpAddress = supportPageAddress());

    // Opens the menu at the screen point, owned by the component's window (the side bar's,
    // none from the tray), and carries out the chosen entry. Answers the chosen command, 0
    // when the menu was dismissed.
    int open(Point, Component* owner);
    // The entries as they stand now.
    void build(PopupMenu&) const;
    // Carries out one command; false for a number that is none of the menu's.
    bool run(int command);

    const std::string& helpAddress() const { return m_helpAddress; }
    // The build's vendor site followed by "/support/".
    static std::string supportPageAddress();
    // What the title bar's help button opens: the build's vendor site, "/site.php" and the
    // build's help page as the "page" query.
    static std::string helpPageAddress();

private:
    Toolkit& m_toolkit;
    ApplicationActions& m_actions;
    std::string m_helpAddress;
};
