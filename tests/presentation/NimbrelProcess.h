#pragma once

#include <map>
#include <string>
#include <sys/types.h>

#include "support/TemporaryFolder.h"

// One real nimbrel process on a given display, in a home of its own: configuration, data and
// runtime folders under temporary folders, the registry values of an installed build, and the
// root folder with its Tesk folder. Standard error goes to a log the test can show.
class NimbrelProcess
{
public:
    explicit NimbrelProcess(std::string display);
    ~NimbrelProcess();
    NimbrelProcess(const NimbrelProcess&) = delete;
    NimbrelProcess& operator=(const NimbrelProcess&) = delete;

    const std::string& root() const { return m_root; }
    std::string teskPath(const std::string& name) const { return m_root + "/mytesks/" + name; }
    // Writes a Tesk file titled after its name; body goes inside <tesk> after the identity.
    void addTesk(const std::string& name, const std::string& body) const;
    // Writes preferences.xml with the given elements inside its root.
    void writePreferences(const std::string& inside) const;
    std::string preferences() const;

    // A variable for the next start. The session bus is one where nothing listens unless the
    // test names one (DBUS_SESSION_BUS_ADDRESS): the program never reaches the desktop's own.
    void setEnvironment(const std::string& name, const std::string& value) { m_environment[name] = value; }

    bool start();
    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Ends the process with SIGTERM (the quit sequence saves) and answers whether it ended by
    // itself within the limit; otherwise it is killed.
    bool terminate();
    std::string log() const;

private:
    std::string m_display;
    TemporaryFolder m_config, m_data, m_runtime, m_logs;
    std::string m_root;
    std::map<std::string, std::string> m_environment;
    pid_t m_pid { -1 };
};
