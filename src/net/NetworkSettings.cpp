/*
 * Maps stored proxtype values to modes and guards the current settings with a mutex, so readers
 * get a copy, never a half-stored value.
 */
#include "net/NetworkSettings.h"

ConnectionMode NetworkSettings::modeFromStored(int64_t value)
{
    if (value == 1)
        return ConnectionMode::System;
    if (value == 2)
        return ConnectionMode::NamedProxy;
    return ConnectionMode::Direct;
}

NetworkSettings NetworkSettingsHolder::current() const
{
    std::lock_guard guard(m_mutex);
    return m_current;
}

void NetworkSettingsHolder::setCurrent(NetworkSettings settings)
{
    std::lock_guard guard(m_mutex);
    m_current = std::move(settings);
}
