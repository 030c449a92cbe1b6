#pragma once

#include <js/Class.h>

#include <string>

class ScriptObject;

// The engine class of one kind of script object. Every engine object of a script class keeps
// its host object in reserved slot 0; the class hooks (resolve, trace, finalize, moved) lead to
// that host object.
class ScriptClass
{
public:
    enum class Kind { Object, Global };

    // A class that lives until the process ends, past every engine context (even one ended by
    // the engine's shutdown at exit); keep it in a function-local static of scriptClass():
    //     static const ScriptClass& engineClass = ScriptClass::make("Items");
    static const ScriptClass& make(std::string name, Kind = Kind::Object);

    ScriptClass(const ScriptClass&) = delete;
    ScriptClass& operator=(const ScriptClass&) = delete;

    const std::string& name() const { return m_name; }
    const JSClass* engineClass() const { return &m_class; }
    bool isGlobal() const { return m_kind == Kind::Global; }

    // The host object behind an engine object of a script class; null for any other object.
    static ScriptObject* hostOf(JSObject*);
    // Reserved slots of every script class (for a global, among its application slots).
    static constexpr uint32_t hostSlot = 0;
    // A plain object holding what scripts wrote to host-answered names (the engine's own values).
    static constexpr uint32_t writtenSlot = 1;

private:
    ScriptClass(std::string name, Kind);

    std::string m_name;
    Kind m_kind;
    JSClass m_class {};
};
