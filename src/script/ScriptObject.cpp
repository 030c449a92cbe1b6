/*
 * Binds host ScriptObjects to engine objects and routes every script access back to the host. An
 * engine lookup of an unknown name reaches the resolve hook, which asks the host's onResolve or
 * onResolveElement. Inside that callback the host defines what the name is through a
 * ScriptResolver: an accessor pair, a host function, a new member object or an existing bound
 * object. Later reads, writes and calls then run the accessor natives and the dispatcher here,
 * which call the host's get, set and function handlers. The trace, finalize and moved hooks keep
 * each host's pointer to its engine object current and delete engine-owned hosts when the engine
 * collects them.
 */
#include "script/ScriptObject.h"

#include "core/Process.h"
#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptResolver.h"
#include "script/ScriptValueConversion.h"

#include <js/CallAndConstruct.h>
#include <js/GlobalObject.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/RealmOptions.h>
#include <js/TracingAPI.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <new>
#include <string>
#include <variant>

namespace {

// The property key named by bytes (each widened to one character).
bool keyOf(JSContext* cx, std::string_view name, JS::MutableHandleId id)
{
    // A null atom means the engine failed and left an exception pending; every caller clears it.
    JS::RootedString string(cx, JS_AtomizeStringN(cx, name.data(), name.size()));
    return string && JS_StringToId(cx, string, id);
}

// A property as the host names it: by bytes or by index.
using HostKey = std::variant<std::string_view, uint32_t>;

bool keyOf(JSContext* cx, const HostKey& key, JS::MutableHandleId id)
{
    // An index key goes through the engine's index conversion, so it names the same property a
    // script reaches with a[n].
    if (const uint32_t* index = std::get_if<uint32_t>(&key))
        return JS_IndexToId(cx, *index, id);
    return keyOf(cx, std::get<std::string_view>(key), id);
}

// The engine value of a property, through the engine's own access; a failure leaves no
// exception pending.
bool getEngineProperty(JSContext* cx, JS::HandleObject object, const HostKey& key, JS::MutableHandleValue value)
{
    // A failure of the key conversion and a failure of the read both take the same path and clear
    // the exception.
    JS::RootedId id(cx);
    if (keyOf(cx, key, &id) && JS_GetPropertyById(cx, object, id, value))
        return true;
    JS_ClearPendingException(cx);
    return false;
}

// Reads and writes a property of a bound engine object through the engine's own access, so
// that host properties answer as they do to scripts. A failure leaves no exception pending.
bool readProperty(ScriptContext& context, JSObject* engineObject, const HostKey& key, ScriptValue& value)
{
    // Reset first, so that every failing path below leaves none rather than an earlier value.
    value = ScriptValue::none();
    JSContext* cx = context.engineContext();
    // An unbound object, or a context with no engine context, fails without touching the engine.
    if (!cx || !engineObject)
        return false;
    JS::RootedObject object(cx, engineObject);
    // The access runs in the object's realm, which the engine requires for property operations on
    // it.
    JSAutoRealm realm(cx, object);
    JS::RootedValue engineValue(cx);
    if (!getEngineProperty(cx, object, key, &engineValue))
        return false;
    value = toScriptValue(cx, engineValue);
    return true;
}

bool writeProperty(
    ScriptContext& context, JSObject* engineObject, const HostKey& key, const ScriptValue& value)
{
    JSContext* cx = context.engineContext();
    if (!cx || !engineObject)
        return false;
    JS::RootedObject object(cx, engineObject);
    JSAutoRealm realm(cx, object);
    JS::RootedId id(cx);
    JS::RootedValue engineValue(cx);
    // The first failing step stops the rest, and any exception it left is cleared, so callers only
    // see false.
    if (!keyOf(cx, key, &id) || !toEngineValue(cx, value, &engineValue)
        || !JS_SetPropertyById(cx, object, id, engineValue)) {
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

}

// The class hooks and the accessor natives; the one way scripts reach host objects.
struct ScriptObjectHooks
{
    // Sets *resolved to false before anything else, so every early return reports that nothing was
    // defined.
    static bool resolve(JSContext* cx, JS::HandleObject object, JS::HandleId id, bool* resolved)
    {
        *resolved = false;
        // While the program shuts down, every lookup fails: running scripts stop at the next one.
        if (Process::shuttingDown)
            return false;
        ScriptObject* host = ScriptClass::hostOf(object);
        ScriptContext* context = ScriptContext::from(cx);
        // Objects of foreign classes, and engines without a ScriptContext, resolve nothing and the
        // lookup goes on as usual.
        if (!host || !context)
            return true;
        // The host's own return value is ignored: only whether the resolver defined something
        // decides *resolved. A failed definition aborts the context through ScriptResolver::done,
        // yet this hook still returns true.
        ScriptResolver resolver(cx, object, id, *host, *context);
        // Integer ids go to the element callback and string ids to the named one. Symbols reach
        // neither and resolve nothing.
        if (id.isInt()) {
            host->onResolveElement(resolver, static_cast<uint32_t>(id.toInt()));
        } else if (id.isString()) {
            std::string name;
            // A name that cannot be narrowed fails the whole lookup.
            if (!narrowString(cx, id.toString(), name))
                return false;
            host->onResolve(resolver, name);
        }
        *resolved = resolver.resolved();
        return true;
    }

    static bool resolveGlobal(JSContext* cx, JS::HandleObject object, JS::HandleId id, bool* resolved)
    {
        // Standard classes such as Object and Array are resolved first. The host is only asked
        // about names the engine lacks, so a host name cannot shadow them.
        if (!JS_ResolveStandardClass(cx, object, id, resolved))
            return false;
        if (*resolved)
            return true;
        return resolve(cx, object, id, resolved);
    }

    // Members are reached only through their owner's engine object. As long as the owner's object
    // lives, each member's object stays alive, and the tracer rewrites the stored pointer when a
    // member moves.
    static void trace(JSTracer* tracer, JSObject* object)
    {
        ScriptObject* host = ScriptClass::hostOf(object);
        if (!host)
            return;
        for (ScriptObject* member : host->m_members) {
            if (member->m_engineObject)
                js::UnsafeTraceManuallyBarrieredEdge(tracer, &member->m_engineObject, "script member");
        }
    }

    static void traceGlobal(JSTracer* tracer, JSObject* object)
    {
        // The global's own engine data must be traced as well as its members.
        JS_GlobalObjectTraceHook(tracer, object);
        trace(tracer, object);
    }

    // Clears the host's engine pointer before onFinalize, so the host sees itself unbound. Only
    // hosts handed to the engine by bind or defineMemberObject are deleted; bindGlobal does not
    // hand its host over.
    static void finalize(JS::GCContext*, JSObject* object)
    {
        ScriptObject* host = ScriptClass::hostOf(object);
        if (!host)
            return;
        host->m_engineObject = nullptr;
        host->onFinalize();
        if (host->m_ownedByEngine)
            delete host;
    }

    // A compacting collection moved the object, and the host's pointer is updated to the new
    // address. No extra bytes moved, hence 0.
    static size_t moved(JSObject* object, JSObject*)
    {
        if (ScriptObject* host = ScriptClass::hostOf(object))
            host->m_engineObject = object;
        return 0;
    }

    // Reserved slots of the accessor functions: the object they belong to, and the key.
    static constexpr size_t holderSlot = 0;
    // The key slot holds the id as a value: an int32 for an index, a string for a name.
    static constexpr size_t keySlot = 1;

    // What an accessor is called for: the object it belongs to, the key, the host and context.
    struct Accessor
    {
        // Holder and key come from the callee's reserved slots, not from the call's this. A getter
        // taken off its object and called elsewhere still answers for the object it was defined
        // on.
        Accessor(JSContext* cx, const JS::CallArgs& args)
            : holder(cx, &js::GetFunctionNativeReserved(&args.callee(), holderSlot).toObject())
            , key(cx, js::GetFunctionNativeReserved(&args.callee(), keySlot))
            , host(ScriptClass::hostOf(holder))
            , context(ScriptContext::from(cx))
        { }

        // Hands an index key to onIndex and a named one to onName.
        template <typename OnIndex, typename OnName>
        bool byKey(JSContext* cx, OnIndex onIndex, OnName onName) const
        {
            // Only integer and string ids reach the host's resolve callbacks, so a key is one of
            // the two.
            if (key.isInt32())
                return onIndex(static_cast<uint32_t>(key.toInt32()));
            std::string name;
            return narrowString(cx, key.toString(), name) && onName(name);
        }

        JS::RootedObject holder;
        JS::RootedValue key;
        ScriptObject* host;
        ScriptContext* context;
    };

    // A host that leaves value None has nothing to say, and the value a script last wrote is read
    // instead. A missing host or context takes the same fallback.
    static bool hostGet(JSContext* cx, unsigned argc, JS::Value* vp)
    {
        JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
        Accessor accessor(cx, args);
        ScriptObject* host = accessor.host;
        ScriptContext* context = accessor.context;
        ScriptValue value;
        if (host && context) {
            bool ok = accessor.byKey(
                cx, [&](uint32_t index) { return host->onGetElement(*context, index, value); },
                [&](std::string_view name) { return host->onGetProperty(*context, name, value); });
            if (!ok)
                return false;
        }
        if (!value.is(ScriptValueKind::None))
            return toEngineValue(cx, value, args.rval());
        return readWritten(cx, accessor.holder, accessor.key, args.rval());
    }

    // The host hears of the write first, and a false answer from it fails the write. Otherwise the
    // value is always kept aside, even when the host acted on it, so a later read that the host
    // leaves None finds it.
    static bool hostSet(JSContext* cx, unsigned argc, JS::Value* vp)
    {
        JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
        Accessor accessor(cx, args);
        ScriptObject* host = accessor.host;
        ScriptContext* context = accessor.context;
        // Not args.get(0): it reads the engine's data, which a late-loaded engine cannot lend.
        JS::RootedValue written(cx, args.length() > 0 ? args[0].get() : JS::UndefinedValue());
        if (host && context) {
            ScriptValue value = toScriptValue(cx, written);
            bool ok = accessor.byKey(
                cx, [&](uint32_t index) { return host->onSetElement(*context, index, value); },
                [&](std::string_view name) { return host->onSetProperty(*context, name, value); });
            if (!ok)
                return false;
        }
        args.rval().setUndefined();
        return keepWritten(cx, accessor.holder, accessor.key, written);
    }

    // What scripts write to host-answered names is kept in a plain object of the holder's, so
    // that a getter with nothing to answer gives the engine's own value.
    static bool readWritten(
        JSContext* cx, JS::HandleObject holder, JS::HandleValue key, JS::MutableHandleValue out)
    {
        // No side object yet means nothing was written, so the read gives undefined.
        JS::Value slot = JS::GetReservedSlot(holder, ScriptClass::writtenSlot);
        if (!slot.isObject()) {
            out.setUndefined();
            return true;
        }
        JS::RootedObject written(cx, &slot.toObject());
        JS::RootedId id(cx);
        return JS_ValueToId(cx, key, &id) && JS_GetPropertyById(cx, written, id, out);
    }

    static bool keepWritten(
        JSContext* cx, JS::HandleObject holder, JS::HandleValue key, JS::HandleValue value)
    {
        JS::Value slot = JS::GetReservedSlot(holder, ScriptClass::writtenSlot);
        // The side object is made on the first write and stored in the holder's reserved slot, so
        // it lives as long as the holder.
        JS::RootedObject written(cx, slot.isObject() ? &slot.toObject() : nullptr);
        if (!written) {
            written = JS_NewPlainObject(cx);
            if (!written)
                return false;
            JS::SetReservedSlot(holder, ScriptClass::writtenSlot, JS::ObjectValue(*written));
        }
        JS::RootedId id(cx);
        return JS_ValueToId(cx, key, &id) && JS_SetPropertyById(cx, written, id, value);
    }

    // The engine native of every host function.
    static bool dispatch(JSContext* cx, unsigned argc, JS::Value* vp)
    {
        // Slot 0 of the callee holds the ScriptFunction set by defineFunction; slot 1 keeps its
        // owner's engine object.
        JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
        ScriptContext* context = ScriptContext::from(cx);
        const JS::Value& slot = js::GetFunctionNativeReserved(&args.callee(), 0);
        const auto* function
            = slot.isUndefined() ? nullptr : static_cast<const ScriptFunction*>(slot.toPrivate());
        // The callee's place becomes the result's.
        args.rval().setUndefined();
        // Returning false with no exception pending stops the whole script; no try catches it.
        if (!context || context->isAborted() || !function)
            return false;
        // Host code copies what scripts hand it: a huge text can exhaust memory there. Then that
        // call fails as any failing host function does; the process and other Tesks go on.
        try {
            // Each argument is converted to a host value before the handler sees it; this copying
            // is where bad_alloc can arise.
            std::vector<ScriptValue> arguments;
            arguments.reserve(args.length());
            for (unsigned i = 0; i < args.length(); ++i)
                arguments.push_back(toScriptValue(cx, args[i]));
            ScriptCall call(*context, function->owner(), std::move(arguments));
            // A failing handler reports under its own name. For a function named beep with failure
            // text x, the message reads "beep () stopped the script: x".
            if (!function->call(call)) {
                reportStop(cx, *context, function->name() + " ()", call.failure());
                return false;
            }
            // The conversion of the handler's result can itself fail, which also stops the script.
            return toEngineValue(cx, call.result(), args.rval());
        } catch (const std::bad_alloc&) {
            reportStop(cx, *context, function->name() + " ()", "out of memory");
            return false;
        }
    }

    // Tells the diagnostics what stopped the script, unless an abort did (its stop is wanted)
    // or the engine has an error of its own to report.
    static void reportStop(JSContext* cx, ScriptContext& context, const std::string& what, const std::string& reason)
    {
        ScriptDiagnostics* diagnostics = context.services().diagnostics;
        if (!diagnostics || context.isAborted() || JS_IsExceptionPending(cx))
            return;
        unsigned line = 0;
        unsigned column = 0;
        // Line and column stay 0 when no script frame is on the stack.
        JS::DescribeScriptedCaller(cx, nullptr, &line, &column);
        diagnostics->scriptFailed(
            context, what + " stopped the script" + (reason.empty() ? "" : ": " + reason), int(line), int(column));
    }

    // Reading or writing a host property copies values too.
    template<typename Native>
    static bool failingOnExhaustion(JSContext* cx, Native native)
    {
        // bad_alloc from a host read or write becomes a stop. The pending exception is cleared
        // first so that reportStop, which stays quiet while one is pending, reports it. Returning
        // false with nothing pending then stops the script.
        try {
            return native();
        } catch (const std::bad_alloc&) {
            JS_ClearPendingException(cx);
            if (ScriptContext* context = ScriptContext::from(cx))
                reportStop(cx, *context, "a host property", "out of memory");
            return false;
        }
    }

    // These two guarded natives are what defineHostProperty installs as getter and setter.
    static bool guardedGet(JSContext* cx, unsigned argc, JS::Value* vp)
    {
        return failingOnExhaustion(cx, [&] { return hostGet(cx, argc, vp); });
    }
    static bool guardedSet(JSContext* cx, unsigned argc, JS::Value* vp)
    {
        return failingOnExhaustion(cx, [&] { return hostSet(cx, argc, vp); });
    }
};

// ScriptClass

namespace {

// Host objects get lazy resolution, member tracing, finalization and no other hooks.
const JSClassOps objectOps = {
    nullptr, // addProperty
    nullptr, // delProperty
    nullptr, // enumerate
    nullptr, // newEnumerate
    ScriptObjectHooks::resolve,
    nullptr, // mayResolve: any name may be a host name
    ScriptObjectHooks::finalize,
    nullptr, // call
    nullptr, // construct
    ScriptObjectHooks::trace,
};

// The global adds enumeration of the standard classes and its own resolve and trace variants on
// top of the host hooks.
const JSClassOps globalOps = {
    nullptr,
    nullptr,
    nullptr,
    JS_NewEnumerateStandardClasses,
    ScriptObjectHooks::resolveGlobal,
    nullptr,
    ScriptObjectHooks::finalize,
    nullptr,
    nullptr,
    ScriptObjectHooks::traceGlobal,
};

// Both kinds share the moved hook, so any host's engine pointer follows compaction.
const js::ClassExtension extension = { ScriptObjectHooks::moved };

}

// Returns a heap-made class held by reference. Its JSClass must outlive every engine object made
// with it.
const ScriptClass& ScriptClass::make(std::string name, Kind kind)
{
    return *new ScriptClass(std::move(name), kind);
}

ScriptClass::ScriptClass(std::string name, Kind kind)
    : m_name(std::move(name))
    , m_kind(kind)
{
    // The JSClass name points into m_name, so m_name must not change after construction.
    m_class.name = m_name.c_str();
    if (kind == Kind::Global) {
        // Foreground finalization makes finalize, which calls onFinalize and may delete the host,
        // run on the engine's main thread rather than a background one.
        m_class.flags = JSCLASS_GLOBAL_FLAGS | JSCLASS_FOREGROUND_FINALIZE;
        m_class.cOps = &globalOps;
    } else {
        // Two reserved slots: the host pointer and the side object of written values.
        m_class.flags = JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE;
        m_class.cOps = &objectOps;
    }
    m_class.ext = &extension;
}

ScriptObject* ScriptClass::hostOf(JSObject* object)
{
    if (!object)
        return nullptr;
    const JSClass* engineClass = JS::GetClass(object);
    // Foreign objects are rejected by their class ops: only classes made here keep a host pointer
    // in hostSlot.
    if (engineClass->cOps != &objectOps && engineClass->cOps != &globalOps)
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(object, hostSlot);
    // An undefined slot means no host was ever set.
    return slot.isUndefined() ? nullptr : static_cast<ScriptObject*>(slot.toPrivate());
}

// ScriptResolver

ScriptResolver::ScriptResolver(
    JSContext* cx, JS::HandleObject object, JS::HandleId id, ScriptObject& owner, ScriptContext& context)
    : m_cx(cx)
    , m_object(object)
    , m_id(id)
    , m_owner(owner)
    , m_context(context)
{ }

// Every define method ends here. Success marks the name resolved; failure aborts the whole
// context, so the script stops rather than finding the name undefined.
bool ScriptResolver::done(bool ok)
{
    if (ok)
        m_resolved = true;
    else
        m_context.abort();
    return ok;
}

// Defines the name as an accessor pair whose natives carry the holder and key. JSPROP_RESOLVING
// lets the definition happen inside the resolve hook without triggering it again.
bool ScriptResolver::defineHostProperty()
{
    JS::RootedValue key(m_cx);
    if (!JS_IdToValue(m_cx, m_id, &key))
        return done(false);
    // Accessors go unnamed: an index is no function name.
    JSFunction* getter = js::NewFunctionWithReserved(m_cx, ScriptObjectHooks::guardedGet, 0, 0, nullptr);
    if (!getter)
        return done(false);
    JS::RootedObject getterObject(m_cx, JS_GetFunctionObject(getter));
    JSFunction* setter = js::NewFunctionWithReserved(m_cx, ScriptObjectHooks::guardedSet, 1, 0, nullptr);
    if (!setter)
        return done(false);
    JS::RootedObject setterObject(m_cx, JS_GetFunctionObject(setter));
    // The getter and the setter both need the same holder and key in the same slots.
    for (JSObject* accessor : { getterObject.get(), setterObject.get() }) {
        js::SetFunctionNativeReserved(accessor, ScriptObjectHooks::holderSlot, JS::ObjectValue(*m_object));
        js::SetFunctionNativeReserved(accessor, ScriptObjectHooks::keySlot, key);
    }
    return done(JS_DefinePropertyById(m_cx, m_object, m_id, getterObject, setterObject, JSPROP_RESOLVING));
}

// Only string ids can name a host function; an index key aborts the context.
bool ScriptResolver::defineFunction(ScriptHandler handler, unsigned arity)
{
    if (!m_id.isString())
        return done(false);
    std::string name;
    if (!narrowString(m_cx, m_id.toString(), name))
        return done(false);
    // The engine function carries the id as its name and the dispatcher as its native.
    JSFunction* function = js::NewFunctionByIdWithReserved(m_cx, ScriptObjectHooks::dispatch, arity, 0, m_id);
    if (!function)
        return done(false);
    JS::RootedObject functionObject(m_cx, JS_GetFunctionObject(function));
    // The owner keeps the ScriptFunction, while the engine function holds only a raw pointer to
    // it. Only a function that was actually defined is kept.
    auto hostFunction = std::make_unique<ScriptFunction>(std::move(name), std::move(handler), arity, m_owner);
    js::SetFunctionNativeReserved(functionObject, 0, JS::PrivateValue(hostFunction.get()));
    // The function keeps its owner's engine object, and so its handler's object, alive.
    js::SetFunctionNativeReserved(functionObject, 1, JS::ObjectValue(*m_object));
    if (!JS_DefinePropertyById(m_cx, m_object, m_id, functionObject, JSPROP_RESOLVING))
        return done(false);
    m_owner.m_functions.push_back(std::move(hostFunction));
    return done(true);
}

// The new engine object is made with the member's class and takes ownership of the member. If the
// object cannot be made, the unique_ptr still frees the member.
bool ScriptResolver::defineMemberObject(std::unique_ptr<ScriptObject> member)
{
    JS::RootedObject engineObject(m_cx, JS_NewObject(m_cx, member->scriptClass().engineClass()));
    if (!engineObject)
        return done(false);
    JS::SetReservedSlot(engineObject, ScriptClass::hostSlot, JS::PrivateValue(member.get()));
    member->m_engineObject = engineObject;
    member->m_ownedByEngine = true;
    // After release the member belongs to the engine, even if the property definition below fails.
    ScriptObject* raw = member.release();
    // Traced by the owner from now on; the engine deletes it with its engine object.
    m_owner.m_members.push_back(raw);
    return done(JS_DefinePropertyById(m_cx, m_object, m_id, engineObject, JSPROP_RESOLVING));
}

// Reuses an existing bound object, so one engine object can appear under several names. An unbound
// object aborts the context.
bool ScriptResolver::defineObject(ScriptObject& existing)
{
    if (!existing.isBound())
        return done(false);
    JS::RootedObject engineObject(m_cx, existing.engineObject());
    return done(JS_DefinePropertyById(m_cx, m_object, m_id, engineObject, JSPROP_RESOLVING));
}

// ScriptObject

ScriptObject::ScriptObject() = default;

ScriptObject::~ScriptObject() = default;

// By default a host defines no names, so lookups fall through to the engine.
bool ScriptObject::onResolve(ScriptResolver&, std::string_view)
{
    return false;
}

bool ScriptObject::onResolveElement(ScriptResolver&, uint32_t)
{
    return false;
}

// The default getters leave value untouched and the setters accept every write, which is then kept
// in the holder's side object.
bool ScriptObject::onGetProperty(ScriptContext&, std::string_view, ScriptValue&)
{
    return true;
}

bool ScriptObject::onSetProperty(ScriptContext&, std::string_view, const ScriptValue&)
{
    return true;
}

bool ScriptObject::onGetElement(ScriptContext&, uint32_t, ScriptValue&)
{
    return true;
}

bool ScriptObject::onSetElement(ScriptContext&, uint32_t, const ScriptValue&)
{
    return true;
}

// Preconditions: an engine context, a bound parent and an unbound this; otherwise the context is
// aborted. On true the engine owns this object and deletes it on finalize, so the caller must no
// longer treat it as its own.
bool ScriptObject::bind(ScriptContext& context, std::string_view name, ScriptObject& parent)
{
    JSContext* cx = context.engineContext();
    if (!cx || !parent.isBound() || isBound()) {
        context.abort();
        return false;
    }
    JS::RootedObject parentObject(cx, parent.engineObject());
    // The new object is made in the parent's realm.
    JSAutoRealm realm(cx, parentObject);
    JS::RootedObject engineObject(cx, JS_NewObject(cx, scriptClass().engineClass()));
    JS::RootedId id(cx);
    if (!engineObject || !keyOf(cx, name, &id)) {
        JS_ClearPendingException(cx);
        context.abort();
        return false;
    }
    JS::SetReservedSlot(engineObject, ScriptClass::hostSlot, JS::PrivateValue(this));
    m_engineObject = engineObject;
    m_ownedByEngine = true;
    // The engine owns the object from here on, even if the property cannot be defined.
    if (!JS_DefinePropertyById(cx, parentObject, id, engineObject, 0))
        JS_ClearPendingException(cx);
    return true;
}

// Makes a new global, and with it a realm, with this as its host. The engine does not own the
// global's host, so finalize never deletes it. Rooting is what keeps the global alive.
bool ScriptObject::bindGlobal(ScriptContext& context)
{
    JSContext* cx = context.engineContext();
    if (!cx || isBound() || !scriptClass().isGlobal())
        return false;
    JS::RealmOptions options;
    JS::RootedObject global(cx,
        JS_NewGlobalObject(cx, scriptClass().engineClass(), nullptr, JS::DontFireOnNewGlobalHook, options));
    if (!global)
        return false;
    JS::SetReservedSlot(global, ScriptClass::hostSlot, JS::PrivateValue(this));
    m_engineObject = global;
    setRooted(context, true);
    return true;
}

// Calling it again with the current state does nothing. Rooting needs an engine context and a
// bound object; otherwise it quietly stays unrooted.
void ScriptObject::setRooted(ScriptContext& context, bool rooted)
{
    if (rooted == isRooted())
        return;
    if (!rooted) {
        releaseRoot();
        return;
    }
    JSContext* cx = context.engineContext();
    if (!cx || !isBound())
        return;
    // The persistent root keeps the engine object alive across collections until releaseRoot drops
    // it. The object is also recorded in its context's list.
    m_root = std::make_unique<JS::PersistentRooted<JSObject*>>(cx, m_engineObject);
    m_rootContext = &context;
    context.addRooted(this);
}

// Does nothing when unrooted. It removes the object from the same context that rooted it.
void ScriptObject::releaseRoot()
{
    if (!m_root)
        return;
    m_root.reset();
    if (m_rootContext)
        m_rootContext->removeRooted(this);
    m_rootContext = nullptr;
}

// Named and indexed access share readProperty and writeProperty, so host accessors answer these
// calls as they answer scripts.
bool ScriptObject::getProperty(ScriptContext& context, std::string_view name, ScriptValue& value)
{
    return readProperty(context, m_engineObject, name, value);
}

bool ScriptObject::setProperty(ScriptContext& context, std::string_view name, const ScriptValue& value)
{
    return writeProperty(context, m_engineObject, name, value);
}

bool ScriptObject::getElement(ScriptContext& context, uint32_t index, ScriptValue& value)
{
    return readProperty(context, m_engineObject, index, value);
}

bool ScriptObject::setElement(ScriptContext& context, uint32_t index, const ScriptValue& value)
{
    return writeProperty(context, m_engineObject, index, value);
}

// Calls a function-valued property with no arguments and discards its result. A missing or
// non-function property gives false without any report.
bool ScriptObject::callMethod(ScriptContext& context, std::string_view name)
{
    JSContext* cx = context.engineContext();
    if (!cx || !isBound())
        return false;
    JS::RootedObject object(cx, m_engineObject);
    JSAutoRealm realm(cx, object);
    JS::RootedValue method(cx);
    if (!getEngineProperty(cx, object, name, &method))
        return false;
    if (!method.isObject() || !JS_ObjectIsFunction(&method.toObject()))
        return false;
    JS::RootedValue result(cx);
    // scriptEntered and scriptLeft bracket the call for the context; an abort during the call
    // makes it fail.
    context.scriptEntered();
    bool ok = JS_CallFunctionValue(cx, object, method, JS::HandleValueArray::empty(), &result);
    context.scriptLeft();
    // A thrown exception is handed to the context to report.
    if (!ok)
        context.reportPendingException(cx);
    return ok;
}
