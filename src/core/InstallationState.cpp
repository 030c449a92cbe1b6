/*
 * Turns the uninstall switch and the installed build number into an installation state, and maps
 * each state to the installer mode that handles it.
 */
#include "core/InstallationState.h"

#include <cstdlib>
#include <string>

namespace {

// atoi without its undefined overflow: leading blanks, a sign, digits; clamped to int.
long long buildNumber(std::string_view text)
{
    // Only the bytes before the first NUL are parsed, so a value stored with its terminator, such
    // as "5659\0", reads as 5659.
    std::string copy(text.substr(0, text.find('\0')));
    return std::strtoll(copy.c_str(), nullptr, 10);
}

}

int installerMode(InstallationState state)
{
    switch (state) {
    case InstallationState::Uninstallation:
        return 6;
    case InstallationState::Upgrade:
        return 3;
    case InstallationState::NewInstallation:
        return 1;
    case InstallationState::Normal:
    case InstallationState::NewerVersionPresent:
        break;
    }
    return 0;
}

InstallationState decideInstallationState(bool uninstall, std::optional<std::string_view> build)
{
    if (uninstall)
        return InstallationState::Uninstallation;
    long long number = build ? buildNumber(*build) : 0;
    // With this build at 5659: 5660 or more is newer, 5659 is normal, 1 to 5658 is an upgrade, and
    // 0, a negative value or a missing value is a new installation.
    if (number >= nimbrelBuild + 1)
        return InstallationState::NewerVersionPresent;
    if (number == nimbrelBuild)
        return InstallationState::Normal;
    if (number >= 1)
        return InstallationState::Upgrade;
    return InstallationState::NewInstallation;
}
