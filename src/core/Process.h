#pragma once

#include <atomic>
#include <string>
#include <string_view>

class Application;
class Dispatcher;
class DownloadCache;
class JobPool;
class RequestWatchdog;
class Settings;
class SingleInstanceGuard;
class TeskCollection;
class Ticker;

// Process-wide flags and services. The flags are written by one thread and polled by others.
// The services are created once by the start sequence and never deleted before the process
// ends; each may be null (a test, the runner, or a start that has not reached it yet), and
// callers skip what is missing.
namespace Process {

inline std::atomic<bool> closing { false };
inline std::atomic<bool> shuttingDown { false };
inline std::atomic<bool> uninstalling { false };
inline std::atomic<bool> developer { false };

inline std::atomic<JobPool*> jobPool { nullptr };
inline std::atomic<Ticker*> ticker { nullptr };
inline std::atomic<RequestWatchdog*> requestWatchdog { nullptr };
inline std::atomic<Dispatcher*> dispatcher { nullptr };
inline std::atomic<Settings*> settings { nullptr };
inline std::atomic<DownloadCache*> downloadCache { nullptr };
inline std::atomic<TeskCollection*> collection { nullptr };
inline std::atomic<Application*> application { nullptr };
inline std::atomic<SingleInstanceGuard*> instanceGuard { nullptr };

// The installation folder ("RootDir"), without a trailing "/". Set once while starting,
// before any job that reads it is posted; empty when unknown.
const std::string& rootFolder();
void setRootFolder(std::string folder);

// Root folder + tail, e.g. rootPath("/mytesks/") or rootPath("/preferences.xml").
std::string rootPath(std::string_view tail);

// Clears the flags and forgets every service; for tests that run several starts in one process.
void resetForTests();

}
