#pragma once

#include "script/ScriptFunction.h"
#include "script/ScriptValue.h"

#include <js/TypeDecls.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ScriptClass;
class ScriptContext;
class ScriptResolver;

// A host object that scripts see: a C++ object paired with an engine object of its own script
// class. Members appear lazily: the first time a script looks a name up, the class's resolve
// hook asks onResolve, which defines the name (see ScriptResolver) as a host property, a host
// function or a member object. A host property is an accessor whose getter and setter lead to
// onGetProperty and onSetProperty (onGetElement and onSetElement for an index): that is the one
// point where scripts reach the host. Every name the host does not define behaves as on any
// object. A host getter that leaves its value None answers the engine's own value: what the
// script last wrote to that name, else undefined.
//
// Ownership: a bound object belongs to the engine, which deletes it when it collects the engine
// object (or when the context ends), except a context's global, which its ScriptContext owns.
// A member object lives as long as the object it was made for. Hosts that keep referring to an
// object from outside the engine root it (setRooted) while they do.
//
// Everything here runs on the context's engine thread.
//
// Adding a class: derive, answer a ScriptClass::make of the class name from scriptClass() (see
// ScriptClass), and override onResolve to define the names; for example
//
//     bool onResolve(ScriptResolver& resolver, std::string_view name) override
//     {
//         if (name == "length")
//             return resolver.defineHostProperty();      // then answer it in onGetProperty
//         if (name == "send")
//             return resolver.defineFunction([this](ScriptCall& call) { return send(call); }, 1);
//         if (name == "response")
//             return resolver.defineMember(std::make_unique<ResponseObject>(...)) != nullptr;
//         return false;
//     }
class ScriptObject
{
public:
    ScriptObject();
    virtual ~ScriptObject();
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    virtual const ScriptClass& scriptClass() const = 0;

    // Makes the engine object and defines it as property `name` of the parent. On success the
    // engine owns this object: the caller releases its unique_ptr. On failure the context is
    // aborted (the running script stops) and the caller keeps the object.
    bool bind(ScriptContext&, std::string_view name, ScriptObject& parent);
    // Makes the engine object as the context's global (the class must be a global class); the
    // context keeps it rooted until its engine state ends.
    bool bindGlobal(ScriptContext&);
    bool isBound() const { return m_engineObject != nullptr; }
    JSObject* engineObject() const { return m_engineObject; }

    void setRooted(ScriptContext&, bool rooted);
    bool isRooted() const { return m_root != nullptr; }

    // Host access to the engine side, through the engine's own property access (so host
    // properties answer as they do to scripts). Getters convert with toScriptValue.
    bool getProperty(ScriptContext&, std::string_view name, ScriptValue&);
    bool setProperty(ScriptContext&, std::string_view name, const ScriptValue&);
    bool getElement(ScriptContext&, uint32_t index, ScriptValue&);
    bool setElement(ScriptContext&, uint32_t index, const ScriptValue&);
    // Calls property `name` as a method of this object, with no arguments, when it is a
    // function; answers whether it was called and returned normally.
    bool callMethod(ScriptContext&, std::string_view name);

protected:
    // Defines `name` when it is one of the class's names; answers whether it defined it.
    virtual bool onResolve(ScriptResolver&, std::string_view name);
    virtual bool onResolveElement(ScriptResolver&, uint32_t index);
    // Host properties. Answering false stops the script with no exception.
    virtual bool onGetProperty(ScriptContext&, std::string_view name, ScriptValue&);
    virtual bool onSetProperty(ScriptContext&, std::string_view name, const ScriptValue&);
    virtual bool onGetElement(ScriptContext&, uint32_t index, ScriptValue&);
    virtual bool onSetElement(ScriptContext&, uint32_t index, const ScriptValue&);
    // The engine object is being collected (or the context ends); the object is deleted next
    // unless it is a global.
    virtual void onFinalize() { }

private:
    friend class ScriptResolver;
    friend struct ScriptObjectHooks;

    void releaseRoot();

    JSObject* m_engineObject { nullptr };
    bool m_ownedByEngine { false };
    ScriptContext* m_rootContext { nullptr };
    std::unique_ptr<JS::PersistentRooted<JSObject*>> m_root;
    std::vector<ScriptObject*> m_members;
    std::vector<std::unique_ptr<ScriptFunction>> m_functions;
};
