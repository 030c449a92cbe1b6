#pragma once

#include <functional>
#include <string>

class ScriptCall;
class ScriptObject;

using ScriptHandler = std::function<bool(ScriptCall&)>;

// A host function visible to scripts, defined on its owner's engine object. Every host function
// enters through one engine native (the dispatcher), which finds the ScriptFunction in the
// engine function's reserved slot. The owner keeps its functions; the engine function keeps
// the owner's engine object alive, so a script holding the function never outlives its owner.
class ScriptFunction
{
public:
    ScriptFunction(std::string name, ScriptHandler handler, unsigned arity, ScriptObject& owner)
        : m_name(std::move(name))
        , m_handler(std::move(handler))
        , m_arity(arity)
        , m_owner(owner)
    { }

    const std::string& name() const { return m_name; }
    unsigned arity() const { return m_arity; }
    ScriptObject& owner() const { return m_owner; }
    bool call(ScriptCall& call) const { return m_handler && m_handler(call); }

private:
    std::string m_name;
    ScriptHandler m_handler;
    unsigned m_arity;
    ScriptObject& m_owner;
};
