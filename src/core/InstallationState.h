#pragma once

#include <optional>
#include <string_view>

// This program's build number; the registry value "Build" names the installed one.
inline constexpr int nimbrelBuild = 5659;

enum class InstallationState {
    Normal,
    Uninstallation, // installer mode 6
    Upgrade, // installer mode 3
    NewInstallation, // installer mode 1
    NewerVersionPresent,
};

// The installer mode that handles a state, or 0 for the states that need no installer.
int installerMode(InstallationState);

// Decides from the uninstall switch and the "Build" value (its bytes, as read; none when
// missing) what this start is. A value that is not a number counts as 0.
InstallationState decideInstallationState(bool uninstall, std::optional<std::string_view> build);

// The message shown when a newer build is installed.
inline constexpr std::string_view newerVersionCaption = "Information";
inline constexpr std::string_view newerVersionText
    = "You already have a more recent version of this software "
      "installed.\nPlease uninstall it if you wish to install this "
      "older version.";
