#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct JSContext;
struct JSRuntime;
class ScriptContext;

// The script engine of a run. It starts on first use, on a thread of its own: it loads the
// engine's library (ScriptEngineLibrary), calls JS_Init, then makes the parent runtime that
// every Tesk context is a child of (so the engine's immutable data is shared). That thread then
// watches the contexts whose scripts run and asks each one that has
// run for a throttle period without pause to yield (see ScriptContext).
//
// shutDown runs before the process exits, after the Tesks are gone: it stops the engine state
// of every context still alive on that context's own engine thread, then destroys the parent
// runtime and calls JS_ShutDown. The engine cannot start again afterwards. The destructor shuts
// down too, for a run that forgets to.
//
// The entry points build it and hand it to the contexts through their ScriptServices; it
// outlives them. The engine library itself is process-wide (JS_Init and JS_ShutDown once per
// process, never again after), so only one ScriptEngine may ever be made in a process: a second
// one throws std::logic_error rather than start the library twice.
class ScriptEngine
{
public:
    static constexpr std::chrono::milliseconds throttlePeriod { 40 };

    // Throws std::logic_error when the process has made one before.
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Starts the engine when it has not started; false when it cannot start or was shut down.
    bool start();
    void shutDown();
    bool isShutDown() const;

    // The parent runtime; null unless started.
    JSRuntime* parentRuntime() const { return m_parentRuntime; }
    // Serialises the creation of engine contexts.
    std::mutex& creationLock() { return m_creationLock; }

    // Called on a context's engine thread once its engine context exists, and right before it
    // goes. Registration fails while shutting down.
    bool registerContext(ScriptContext&);
    void unregisterContext(ScriptContext&);
    // Contexts whose engine state exists (or is being made).
    size_t contextCount() const;
    // Wakes the throttle watch: a script started running in some context.
    void scriptStarted();

private:
    enum class State { Stopped, Starting, Running, Failed, ShuttingDown, ShutDown };

    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state { State::Stopped };
    bool m_scriptsRunning { false };
    bool m_endWatch { false };
    std::vector<ScriptContext*> m_contexts;
    std::thread m_thread;
    JSContext* m_parent { nullptr };
    JSRuntime* m_parentRuntime { nullptr };
    std::mutex m_creationLock;
};
