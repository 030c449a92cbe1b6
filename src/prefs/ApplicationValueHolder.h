#pragma once

struct ApplicationSettings;

// The holder of the Application's own values in the preferences file (online, alpha, always on
// top, today, script threads and the upgrade check times). The program's Application (app)
// implements it: the settings give it the stored values at start and ask it for the current
// ones at each save.
class ApplicationValueHolder
{
public:
    virtual ~ApplicationValueHolder() = default;

    // At start, on the user-interface thread, before the holder applies them.
    virtual void takeStoredValues(const ApplicationSettings& values) = 0;
    // At a save, on any thread: writes the holder's current values into the settings' copy.
    virtual void giveStoredValues(ApplicationSettings& values) const = 0;
};
