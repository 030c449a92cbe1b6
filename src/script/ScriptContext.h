#pragma once

#include "script/ScriptServices.h"
#include "script/ScriptValue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

struct JSContext;
class NativeScript;
class ScriptObject;
class TeskObject;

enum class GarbageCollection { Normal, Forced };

// Why script code starts: a job (which clears the abort flag first) or an event such as a
// click (which leaves it as it is).
enum class ScriptStart { Job, Event };

// One Tesk's engine state: an engine context (a child runtime of the ScriptEngine's parent)
// whose global object is the Tesk object. An engine context is bound for life to the thread
// that made it, so each ScriptContext has an engine thread of its own, started by the first
// work handed to it; the engine state is made there, every script runs there, and it is
// destroyed there when the ScriptContext goes. Other threads hand work over with post (never
// waits) or send (waits); a script job's worker sends its evaluation and waits, so the pool
// still bounds how many scripts run at once.
//
// Running scripts are stopped through the engine's interrupt callback: abort stops the script
// with no exception (a try block cannot catch it); a script that runs without pause for the
// engine's throttle period sleeps 10 ms so that it yields the processor; a script whose heap
// stays near the context's cap after collections fails with the engine's out-of-memory error.
class ScriptContext
{
public:
    using EngineWork = std::function<void(JSContext*)>;

    // The most a context's engine heap may hold.
    static constexpr uint32_t heapCap = 32 * 1024 * 1024;
    static constexpr std::chrono::milliseconds throttleSleep { 10 };

    // The global is a TeskObject for a Tesk; tests and tools may give any global script object.
    // The scripts here evaluate in the services' engine and report to their diagnostics and
    // console.
    explicit ScriptContext(std::unique_ptr<ScriptObject> global, ScriptServices services = {});
    // Closes the context.
    ~ScriptContext();
    // Stops the running script, waits for the jobs evaluating here, then destroys the engine
    // state on the engine thread and ends that thread; later work is refused. The owner may
    // close first, so that jobs finishing meanwhile still find the context. Never call it on
    // the engine thread.
    void close();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // The global as the Tesk object; only for a context made with one.
    TeskObject& globalObject();
    ScriptObject& global() { return *m_global; }
    const ScriptServices& services() const { return m_services; }

    // Stops whatever script runs here now; the flag stays up until the next job starts (for
    // good once the context closes), and every host function fails while it is up. Any thread.
    void abort();
    bool isAborted() const { return m_aborted; }
    // The flag itself, for waits elsewhere that abort must cut (an HTTP request waiting for its server).
    const std::atomic<bool>& abortFlag() const { return m_aborted; }

    // A full, shrinking collection, on the engine thread; the caller does not wait. Normal
    // skips it while the context is aborted or the program is shutting down.
    void collectGarbage(GarbageCollection);

    // How often a script here has slept to yield the processor.
    uint32_t yields() const { return m_yields; }

    // Jobs evaluating in this context now (ScriptJob counts itself in and out).
    int running() const { return m_running; }
    void jobStarted();
    void jobEnded();

    // A Tesk whose script the host runs natively (the default script) answers its jobs through
    // it, without engine state, for as long as nothing else asks for the engine state: once
    // that is made, the native script's text is evaluated there first and every later job
    // goes to the engine. Set before the first job.
    void setNativeScript(std::unique_ptr<NativeScript>);
    // Whether the engine state exists or is being made (its engine thread runs).
    bool hasEngineState() const;

    // Evaluates the text (bytes, each widened to one character) on the engine thread and waits
    // for it (runs it at once on the engine thread); a job's text that the native script knows
    // is answered by it instead, on the calling thread. A job clears the abort flag before the
    // hand-over, then gives up at once when `cancelled` is set. None when the text does not
    // compile, throws, is stopped, gives a value that does not convert, or when the engine
    // state cannot be made.
    ScriptValue evaluate(
        std::string_view text, ScriptStart = ScriptStart::Job, const std::atomic<bool>* cancelled = nullptr);

    // Runs the work on the engine thread with the engine context. post never waits; send waits,
    // and runs the work at once when called on the engine thread. Both answer false when the
    // work will not run: the engine state cannot be made, or the context is ending.
    bool post(EngineWork);
    bool send(EngineWork);
    bool isEngineThread() const;

    // Engine thread only: the engine context, null until made.
    JSContext* engineContext() const { return m_engineContext; }
    // The ScriptContext of an engine context.
    static ScriptContext* from(JSContext*);
    // The context whose script runs on the calling thread (its engine thread, or a worker
    // running its native script), else null: lets a sink tell which Tesk made a request.
    static ScriptContext* runningHere();

    // Engine thread: hands the pending exception of a failed evaluation or call (a compile error
    // or an uncaught exception) to the context's ScriptDiagnostics, if any, and clears it.
    void reportPendingException(JSContext*);

    // Engine thread: brackets script code entered from the host (an evaluation, an event
    // handler) so that the throttle watch sees it run.
    void scriptEntered();
    void scriptLeft();

    // Engine thread: host objects holding a root, released before the engine context goes.
    void addRooted(ScriptObject*);
    void removeRooted(ScriptObject*);

    // ScriptEngine: asks for a yield when the running script is due one; answers whether a
    // script runs. Called under the engine's lock.
    bool throttleWhenDue();
    // ScriptEngine, while shutting down: aborts and ends the engine thread without waiting.
    void endEngineState();

private:
    struct Task
    {
        EngineWork work;
        std::shared_ptr<std::promise<bool>> done;
    };

    bool hand(EngineWork, bool wait);
    // Engine thread: the evaluation itself.
    ScriptValue evaluateHere(JSContext*, std::string_view text);
    void engineLoop();
    bool createEngineState();
    void destroyEngineState();
    void requestInterrupt();

    friend struct EngineCallbacks;

    std::unique_ptr<ScriptObject> m_global;
    const ScriptServices m_services;
    std::atomic<bool> m_aborted { false };
    // Set when the context starts to close: from then on no job clears the abort flag.
    std::atomic<bool> m_closing { false };
    // Kept until the context goes; jobs use it while no engine state was made.
    std::unique_ptr<NativeScript> m_native;
    std::atomic<bool> m_nativeActive { false };

    std::mutex m_runningMutex;
    std::condition_variable m_runningChanged;
    std::atomic<int> m_running { 0 };

    // The engine thread and its work.
    std::mutex m_taskMutex;
    std::condition_variable m_taskAdded;
    // A list: it takes no memory while empty, as it is in most contexts (a deque holds a block).
    std::list<Task> m_tasks;
    bool m_ending { false };
    bool m_threadEnded { false };
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId;

    // Written on the engine thread; read under m_engineMutex by other threads.
    std::mutex m_engineMutex;
    std::atomic<JSContext*> m_engineContext { nullptr };
    std::atomic<int64_t> m_scriptSince { 0 };
    std::atomic<bool> m_throttleDue { false };
    std::atomic<bool> m_heapExhausted { false };
    std::atomic<uint32_t> m_yields { 0 };
    int m_heapPressure { 0 };
    int m_scriptDepth { 0 };
    std::vector<ScriptObject*> m_rooted;
};
