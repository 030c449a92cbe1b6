#include "script/ScriptContext.h"

#include "core/Process.h"
#include "script/NativeScript.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptEngine.h"
#include "script/ScriptObject.h"
#include "script/ScriptValueConversion.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Context.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <jsapi.h>

#include <pthread.h>

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

namespace {

int64_t steadyMilliseconds()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + 1;
}

// Half of the calling thread's stack, so that deep recursion ends in the engine's "too much
// recursion" error, never in a crash.
size_t stackQuota()
{
    size_t size = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    if (size == 0)
        size = 1024 * 1024;
    return std::min<size_t>(size / 2, 4 * 1024 * 1024);
}

// Collections that end with the heap this close to the cap, several in a row, mean the script
// keeps what it allocates: it fails at once instead of collecting ever more often.
constexpr uint64_t pressureNumerator = 7;
constexpr uint64_t pressureDenominator = 8;
constexpr int pressureCollections = 4;

// What the script holds: the engine heap and the memory its strings and array buffers keep
// outside it. The engine tells the second only through its memory-information object; each
// context has a runtime of its own, so the runtime's figures are this Tesk's. Zero when the
// figures cannot be read.
uint64_t memoryHeld(JSContext* cx)
{
    JS::RootedObject info(cx, js::gc::NewMemoryInfoObject(cx));
    JS::RootedValue gcBytes(cx);
    JS::RootedValue mallocBytes(cx);
    if (!info || !JS_GetProperty(cx, info, "gcBytes", &gcBytes)
        || !JS_GetProperty(cx, info, "mallocBytes", &mallocBytes) || !gcBytes.isNumber()
        || !mallocBytes.isNumber()) {
        JS_ClearPendingException(cx);
        return 0;
    }
    return uint64_t(gcBytes.toNumber()) + uint64_t(mallocBytes.toNumber());
}

}

struct EngineCallbacks
{
    static bool interrupt(JSContext* cx)
    {
        ScriptContext* context = ScriptContext::from(cx);
        if (!context)
            return true;
        if (context->m_aborted)
            return false;
        // Checked at every interrupt while a script runs: after each collection (see
        // collected) and each throttle period, so a script that keeps allocating is seen soon.
        if (context->m_heapExhausted.exchange(false)
            || (context->m_scriptSince && memoryHeld(cx) > context->m_services.memoryBound.bytes())) {
            JS_ReportOutOfMemory(cx);
            return false;
        }
        if (context->m_throttleDue.exchange(false)) {
            std::this_thread::sleep_for(ScriptContext::throttleSleep);
            ++context->m_yields;
            if (context->m_scriptSince)
                context->m_scriptSince = steadyMilliseconds();
        }
        return !context->m_aborted;
    }

    static void collected(JSContext* cx, JSGCStatus status, JS::GCReason, void* data)
    {
        auto* context = static_cast<ScriptContext*>(data);
        if (status != JSGC_END || !context->m_scriptSince)
            return;
        // What survived the collection is what the script holds: the interrupt measures it.
        JS_RequestInterruptCallback(cx);
        uint64_t bytes = JS_GetGCParameter(cx, JSGC_BYTES);
        if (bytes * pressureDenominator <= uint64_t(ScriptContext::heapCap) * pressureNumerator) {
            context->m_heapPressure = 0;
            return;
        }
        if (++context->m_heapPressure < pressureCollections)
            return;
        context->m_heapPressure = 0;
        context->m_heapExhausted = true;
        JS_RequestInterruptCallback(cx);
    }
};

ScriptContext::ScriptContext(std::unique_ptr<ScriptObject> global, ScriptServices services)
    : m_global(std::move(global))
    , m_services(services)
{ }

ScriptContext::~ScriptContext()
{
    close();
}

void ScriptContext::close()
{
    m_closing = true;
    // While the context closes no job clears the abort flag; aborting again covers a script
    // whose engine state was still being made at the first abort.
    {
        std::unique_lock lock(m_runningMutex);
        while (m_running > 0) {
            abort();
            m_runningChanged.wait_for(lock, 20ms);
        }
    }
    abort();
    std::thread thread;
    {
        std::lock_guard lock(m_taskMutex);
        m_ending = true;
        thread = std::move(m_thread);
        m_taskAdded.notify_all();
    }
    if (thread.joinable())
        thread.join();
}

namespace {

thread_local ScriptContext* t_running = nullptr;

// Marks the context as the one running on this thread for the scope.
class RunningHere
{
public:
    explicit RunningHere(ScriptContext* context)
        : m_previous(std::exchange(t_running, context))
    { }
    ~RunningHere() { t_running = m_previous; }
    RunningHere(const RunningHere&) = delete;
    RunningHere& operator=(const RunningHere&) = delete;

private:
    ScriptContext* m_previous;
};

}

ScriptContext* ScriptContext::runningHere()
{
    return t_running;
}

ScriptContext* ScriptContext::from(JSContext* cx)
{
    return cx ? static_cast<ScriptContext*>(JS_GetContextPrivate(cx)) : nullptr;
}

void ScriptContext::abort()
{
    m_aborted = true;
    requestInterrupt();
}

void ScriptContext::requestInterrupt()
{
    std::lock_guard lock(m_engineMutex);
    if (JSContext* cx = m_engineContext)
        JS_RequestInterruptCallback(cx);
}

void ScriptContext::collectGarbage(GarbageCollection collection)
{
    if (collection == GarbageCollection::Normal && (m_aborted || Process::shuttingDown))
        return;
    if (!m_engineContext)
        return;
    post([](JSContext* cx) {
        if (cx)
            JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    });
}

void ScriptContext::jobStarted()
{
    std::lock_guard lock(m_runningMutex);
    ++m_running;
}

void ScriptContext::jobEnded()
{
    std::lock_guard lock(m_runningMutex);
    --m_running;
    m_runningChanged.notify_all();
}

void ScriptContext::setNativeScript(std::unique_ptr<NativeScript> native)
{
    std::lock_guard lock(m_taskMutex);
    if (m_native || m_thread.joinable() || m_ending)
        return;
    m_native = std::move(native);
    m_nativeActive = m_native != nullptr;
}

bool ScriptContext::hasEngineState() const
{
    return m_engineContext != nullptr || m_threadId.load() != std::thread::id();
}

ScriptValue ScriptContext::evaluate(
    std::string_view text, ScriptStart start, const std::atomic<bool>* cancelled)
{
    if (start == ScriptStart::Job) {
        // A new job starts. The flag goes down before the hand-over, so a cancel that comes from
        // here on is seen either just below or, through the flag, by the script.
        if (!m_closing)
            m_aborted = false;
        if (cancelled && *cancelled)
            return ScriptValue::none();
        if (m_nativeActive) {
            RunningHere running(this);
            if (std::optional<ScriptValue> value = m_native->evaluate(text, m_aborted))
                return std::move(*value);
        }
    }
    ScriptValue result;
    send([&](JSContext* cx) {
        if (cx)
            result = evaluateHere(cx, text);
    });
    return result;
}

ScriptValue ScriptContext::evaluateHere(JSContext* cx, std::string_view text)
{
    JS::RootedObject global(cx, m_global->engineObject());
    JSAutoRealm realm(cx, global);
    // One character per byte: texts keep their bytes whatever their encoding.
    std::u16string wide(text.size(), u'\0');
    std::transform(text.begin(), text.end(), wide.begin(),
        [](char byte) { return static_cast<char16_t>(static_cast<unsigned char>(byte)); });
    JS::SourceText<char16_t> source;
    if (!source.init(cx, wide.data(), wide.size(), JS::SourceOwnership::Borrowed)) {
        reportPendingException(cx);
        return {};
    }
    JS::CompileOptions options(cx);
    options.setFileAndLine("script", 1);
    JS::RootedValue value(cx);
    scriptEntered();
    bool ok = JS::Evaluate(cx, options, source, &value);
    scriptLeft();
    if (!ok) {
        reportPendingException(cx);
        return {};
    }
    return toScriptValue(cx, value);
}

void ScriptContext::reportPendingException(JSContext* cx)
{
    if (!JS_IsExceptionPending(cx))
        return;
    ScriptDiagnostics* diagnostics = m_services.diagnostics;
    JS::ExceptionStack exception(cx);
    if (!diagnostics || !JS::StealPendingExceptionStack(cx, &exception)) {
        JS_ClearPendingException(cx);
        return;
    }
    JS::ErrorReportBuilder report(cx);
    if (report.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects)) {
        const char* message = report.toStringResult().c_str();
        JSErrorReport* where = report.report();
        int line = where ? static_cast<int>(where->lineno) : 0;
        int column = where && where->lineno ? static_cast<int>(where->column) + 1 : 0;
        diagnostics->scriptFailed(*this, message ? message : "", line, column);
    }
    JS_ClearPendingException(cx);
}

bool ScriptContext::post(EngineWork work)
{
    return hand(std::move(work), false);
}

bool ScriptContext::send(EngineWork work)
{
    if (isEngineThread()) {
        work(m_engineContext);
        return m_engineContext != nullptr;
    }
    return hand(std::move(work), true);
}

bool ScriptContext::isEngineThread() const
{
    return std::this_thread::get_id() == m_threadId.load();
}

bool ScriptContext::hand(EngineWork work, bool wait)
{
    std::shared_ptr<std::promise<bool>> done;
    std::future<bool> ran;
    if (wait) {
        done = std::make_shared<std::promise<bool>>();
        ran = done->get_future();
    }
    {
        std::lock_guard lock(m_taskMutex);
        if (m_ending || m_threadEnded)
            return false;
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { engineLoop(); });
            m_threadId = m_thread.get_id();
        }
        m_tasks.push_back({ std::move(work), std::move(done) });
        m_taskAdded.notify_all();
    }
    return wait ? ran.get() : true;
}

void ScriptContext::engineLoop()
{
    RunningHere running(this);
    bool ready = createEngineState();
    std::unique_lock lock(m_taskMutex);
    while (ready) {
        m_taskAdded.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
        if (m_ending)
            break;
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task.work(m_engineContext);
        if (task.done)
            task.done->set_value(true);
        task = {};
        lock.lock();
    }
    std::list<Task> dropped;
    dropped.swap(m_tasks);
    m_threadEnded = true;
    lock.unlock();
    for (Task& task : dropped) {
        if (task.done)
            task.done->set_value(false);
    }
    dropped.clear();
    if (ready)
        destroyEngineState();
}

bool ScriptContext::createEngineState()
{
    if (!m_services.engine)
        return false;
    ScriptEngine& engine = *m_services.engine;
    // Registered before the engine context exists: the parent runtime must outlive it.
    if (!engine.start() || !engine.registerContext(*this))
        return false;
    JSContext* cx = nullptr;
    {
        std::lock_guard creation(engine.creationLock());
        cx = JS_NewContext(heapCap, engine.parentRuntime());
        if (cx) {
            JS_SetContextPrivate(cx, this);
            JS_SetNativeStackQuota(cx, stackQuota());
            // Host objects are tracked by plain pointers (see ScriptObject); without incremental
            // marking no barrier is needed for them, and Tesk heaps are small.
            JS_SetGCParameter(cx, JSGC_INCREMENTAL_GC_ENABLED, 0);
            if (!JS::InitSelfHostedCode(cx)) {
                JS_DestroyContext(cx);
                cx = nullptr;
            }
        }
    }
    if (!cx) {
        engine.unregisterContext(*this);
        return false;
    }
    JS_AddInterruptCallback(cx, EngineCallbacks::interrupt);
    JS_SetGCCallback(cx, EngineCallbacks::collected, this);
    {
        std::lock_guard lock(m_engineMutex);
        m_engineContext = cx;
    }
    // An abort that came while the state was being made still counts.
    if (m_aborted)
        JS_RequestInterruptCallback(cx);
    if (!m_global->bindGlobal(*this)) {
        destroyEngineState();
        return false;
    }
    // The engine takes over from the native script: it first holds what that script defines.
    if (m_nativeActive.exchange(false))
        evaluateHere(cx, m_native->text());
    return true;
}

void ScriptContext::destroyEngineState()
{
    JSContext* cx = m_engineContext;
    if (!cx)
        return;
    // Every root goes first, so that the final collection finalizes every host object.
    while (!m_rooted.empty())
        m_rooted.back()->setRooted(*this, false);
    {
        std::lock_guard lock(m_engineMutex);
        m_engineContext = nullptr;
    }
    JS_DestroyContext(cx);
    m_services.engine->unregisterContext(*this);
}

void ScriptContext::scriptEntered()
{
    if (m_scriptDepth++ > 0)
        return;
    m_heapPressure = 0;
    m_heapExhausted = false;
    m_throttleDue = false;
    m_scriptSince = steadyMilliseconds();
    m_services.engine->scriptStarted();
}

void ScriptContext::scriptLeft()
{
    if (--m_scriptDepth > 0)
        return;
    m_scriptSince = 0;
    m_throttleDue = false;
}

void ScriptContext::addRooted(ScriptObject* object)
{
    m_rooted.push_back(object);
}

void ScriptContext::removeRooted(ScriptObject* object)
{
    std::erase(m_rooted, object);
}

bool ScriptContext::throttleWhenDue()
{
    int64_t since = m_scriptSince;
    if (!since)
        return false;
    if (steadyMilliseconds() - since >= ScriptEngine::throttlePeriod.count()) {
        m_throttleDue = true;
        requestInterrupt();
    }
    return true;
}

void ScriptContext::endEngineState()
{
    m_closing = true;
    abort();
    std::lock_guard lock(m_taskMutex);
    m_ending = true;
    m_taskAdded.notify_all();
}
