#pragma once

#include "script/ScriptFunction.h"

#include <js/TypeDecls.h>

#include <memory>
#include <string>

class ScriptContext;
class ScriptObject;

// Handed to ScriptObject::onResolve while the engine looks up a name the object does not have
// yet; defines that name on the object (or an index, for onResolveElement). Each define answers
// whether it succeeded; a failed definition aborts the context, so the running script stops.
class ScriptResolver
{
public:
    ScriptResolver(
        JSContext*, JS::HandleObject object, JS::HandleId id, ScriptObject& owner, ScriptContext& context);

    ScriptContext& context() const { return m_context; }
    JSContext* engineContext() const { return m_cx; }

    // The name answers through the owner's onGetProperty / onSetProperty (or, for an index,
    // onGetElement / onSetElement).
    bool defineHostProperty();
    // The name is a host function with this handler and declared arity.
    bool defineFunction(ScriptHandler, unsigned arity);
    // The name holds a new member object, bound to the owner; the member lives as long as the
    // owner. Answers the member, or null when it cannot be made.
    template <typename T> T* defineMember(std::unique_ptr<T> member)
    {
        T* raw = member.get();
        return defineMemberObject(std::move(member)) ? raw : nullptr;
    }
    // The name holds an object that exists already (bound).
    bool defineObject(ScriptObject&);

    bool resolved() const { return m_resolved; }

private:
    bool defineMemberObject(std::unique_ptr<ScriptObject>);
    bool done(bool ok);

    JSContext* m_cx;
    JS::HandleObject m_object;
    JS::HandleId m_id;
    ScriptObject& m_owner;
    ScriptContext& m_context;
    bool m_resolved { false };
};
