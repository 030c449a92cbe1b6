#include "net/NetworkSettings.h"

#include <mutex>

namespace {

std::mutex s_mutex;
NetworkSettings s_current;

}

ConnectionMode NetworkSettings::modeFromStored(int64_t value)
{
    if (value == 1)
        return ConnectionMode::System;
    if (value == 2)
        return ConnectionMode::NamedProxy;
    return ConnectionMode::Direct;
}

NetworkSettings NetworkSettings::current()
{
    std::lock_guard guard(s_mutex);
    return s_current;
}

void NetworkSettings::setCurrent(NetworkSettings settings)
{
    std::lock_guard guard(s_mutex);
    s_current = std::move(settings);
}
