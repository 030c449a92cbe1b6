#include "script/ScriptEngine.h"

#include "script/ScriptContext.h"
#include "script/ScriptEngineLibrary.h"

#include <js/Context.h>
#include <js/Initialization.h>
#include <jsapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The parent runtime runs no script; it only carries what its children share.
constexpr uint32_t parentHeapBytes = 8 * 1024 * 1024;
// How long shutDown waits for the engine threads to finish what they run. A script blocked in a
// host call for longer leaves its context alive; the engine is then left as it is, since
// shutting it down under a live context would crash the exit it is meant to make clean.
constexpr auto shutdownPatience = std::chrono::seconds(20);

// The process's engine while it exists, for the shutdown at exit.
std::atomic<ScriptEngine*> liveEngine { nullptr };

// The library's own static objects go at exit before anything made before it was loaded (a
// static engine among them), and the engine cannot shut down without them: so the exit shuts
// the engine down first, from a handler registered once the library is in.
void shutDownBeforeTheLibraryGoes()
{
    if (ScriptEngine* engine = liveEngine.load())
        engine->shutDown();
}

}

ScriptEngine::ScriptEngine()
{
    // The library cannot start again once shut down, nor serve two owners.
    static std::atomic<bool> made { false };
    if (made.exchange(true))
        throw std::logic_error("the script engine is made once per process");
    liveEngine = this;
}

ScriptEngine::~ScriptEngine()
{
    shutDown();
    liveEngine = nullptr;
}

bool ScriptEngine::start()
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Stopped) {
        m_state = State::Starting;
        m_thread = std::thread([this] { run(); });
    }
    m_changed.wait(lock, [this] { return m_state != State::Starting; });
    return m_state == State::Running;
}

bool ScriptEngine::isShutDown() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::ShuttingDown || m_state == State::ShutDown;
}

void ScriptEngine::run()
{
    // JS_Init and the first context must be made before any other thread touches the engine;
    // start() holds every other caller until this is done.
    std::string libraryError;
    const char* failure = nullptr;
    if (!ScriptEngineLibrary::load(libraryError)) {
        failure = libraryError.c_str();
    } else {
        std::atexit(shutDownBeforeTheLibraryGoes);
        failure = JS_InitWithFailureDiagnostic();
    }
    JSContext* parent = nullptr;
    if (!failure) {
        parent = JS_NewContext(parentHeapBytes);
        if (parent && !JS::InitSelfHostedCode(parent)) {
            JS_DestroyContext(parent);
            parent = nullptr;
        }
    }

    std::unique_lock lock(m_mutex);
    if (!parent) {
        std::fprintf(
            stderr, "Nimbrel: the script engine cannot start (%s).\n", failure ? failure : "no context");
        m_state = State::Failed;
        m_changed.notify_all();
        return;
    }
    m_parent = parent;
    m_parentRuntime = JS_GetRuntime(parent);
    m_state = State::Running;
    m_changed.notify_all();

    // The throttle watch. It sleeps while no script runs anywhere.
    while (!m_endWatch) {
        if (!m_scriptsRunning) {
            m_changed.wait(lock);
            continue;
        }
        m_changed.wait_for(lock, throttlePeriod);
        bool anyRunning = false;
        for (ScriptContext* context : m_contexts)
            anyRunning |= context->throttleWhenDue();
        m_scriptsRunning = anyRunning;
    }

    if (!m_contexts.empty()) {
        std::fprintf(stderr, "Nimbrel: %zu script contexts did not end; the script engine is left running.\n",
            m_contexts.size());
        return;
    }
    m_parent = nullptr;
    m_parentRuntime = nullptr;
    lock.unlock();
    JS_DestroyContext(parent);
    JS_ShutDown();
}

void ScriptEngine::shutDown()
{
    std::unique_lock lock(m_mutex);
    switch (m_state) {
    case State::Stopped:
        m_state = State::ShutDown;
        return;
    case State::Starting:
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
        break;
    case State::ShuttingDown:
        m_changed.wait(lock, [this] { return m_state == State::ShutDown; });
        return;
    case State::ShutDown:
        return;
    case State::Running:
    case State::Failed:
        break;
    }

    if (m_state == State::Running) {
        m_state = State::ShuttingDown;
        for (ScriptContext* context : m_contexts)
            context->endEngineState();
        m_changed.wait_for(lock, shutdownPatience, [this] { return m_contexts.empty(); });
    }
    std::thread thread = std::move(m_thread);
    m_endWatch = true;
    m_changed.notify_all();
    lock.unlock();
    if (thread.joinable())
        thread.join();
    lock.lock();
    m_state = State::ShutDown;
    m_changed.notify_all();
}

bool ScriptEngine::registerContext(ScriptContext& context)
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::Running)
        return false;
    m_contexts.push_back(&context);
    return true;
}

void ScriptEngine::unregisterContext(ScriptContext& context)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_contexts, &context);
    m_changed.notify_all();
}

size_t ScriptEngine::contextCount() const
{
    std::lock_guard lock(m_mutex);
    return m_contexts.size();
}

void ScriptEngine::scriptStarted()
{
    std::lock_guard lock(m_mutex);
    if (m_scriptsRunning)
        return;
    m_scriptsRunning = true;
    m_changed.notify_all();
}
