#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// How requests reach the network (the proxtype setting).
enum class ConnectionMode : uint8_t {
    Direct = 0,
    System = 1, // the http_proxy, https_proxy, all_proxy and no_proxy environment
    NamedProxy = 2, // proxyAddress and proxyPort; direct when no address is held
};

// The connection settings: how requests reach the network and how long they wait.
struct NetworkSettings
{
    uint32_t timeout { 15 }; // seconds a request may wait for the response head
    ConnectionMode mode { ConnectionMode::Direct };
    std::string proxyAddress; // empty when none is held
    uint16_t proxyPort { 0 };
    bool proxyAuthentication { false };
    std::string proxyUser; // empty when none is held
    std::string proxyPassword;
    // Certificates to verify servers with instead of the system's store; empty means the
    // system's store. Not a user setting: tests point it at a certificate they made.
    std::string certificateFile;

    // The proxtype value as stored: 1 and 2 name their modes, every other value is direct.
    static ConnectionMode modeFromStored(int64_t value);
};

// The connection settings of a run. The preferences load them at start and store them again
// when the user applies the preferences window; the run's HTTP client reads a copy of the
// values current when a request starts. Any thread.
class NetworkSettingsHolder
{
public:
    NetworkSettingsHolder() = default;
    explicit NetworkSettingsHolder(NetworkSettings settings)
        : m_current(std::move(settings))
    { }
    NetworkSettingsHolder(const NetworkSettingsHolder&) = delete;
    NetworkSettingsHolder& operator=(const NetworkSettingsHolder&) = delete;

    NetworkSettings current() const;
    void setCurrent(NetworkSettings);

private:
    mutable std::mutex m_mutex;
    NetworkSettings m_current;
};
