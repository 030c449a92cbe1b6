#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class ScriptObject;

enum class ScriptValueKind { None, Undefined, Boolean, Integer, Text, Object, Function };

// A value crossing between the engine and the host. None is no value at all: a failed
// evaluation or conversion. Texts are bytes (each engine character narrowed to its low byte);
// an Object names the host object behind an engine object; a Function carries no handle, since
// engine functions never leave their engine thread.
class ScriptValue
{
public:
    ScriptValue() = default;

    static ScriptValue none() { return {}; }
    static ScriptValue undefined() { return ScriptValue(ScriptValueKind::Undefined); }
    static ScriptValue boolean(bool value) { return ScriptValue(ScriptValueKind::Boolean, value ? 1 : 0); }
    static ScriptValue integer(int32_t value) { return ScriptValue(ScriptValueKind::Integer, value); }
    static ScriptValue fromText(std::string_view text) { return fromText(std::string(text)); }
    static ScriptValue fromText(const char* text) { return fromText(std::string(text)); }
    static ScriptValue fromText(std::string&& text)
    {
        ScriptValue value(ScriptValueKind::Text);
        value.m_text = std::move(text);
        return value;
    }
    static ScriptValue fromObject(ScriptObject* object)
    {
        ScriptValue value(ScriptValueKind::Object);
        value.m_object = object;
        return value;
    }
    static ScriptValue function() { return ScriptValue(ScriptValueKind::Function); }

    ScriptValueKind kind() const { return m_kind; }
    bool is(ScriptValueKind kind) const { return m_kind == kind; }
    // Boolean: 0 or 1; Integer: the number; other kinds 0.
    int32_t value() const { return m_value; }
    bool isTrue() const { return m_kind == ScriptValueKind::Boolean && m_value != 0; }
    const std::string& text() const { return m_text; }
    std::string takeText() { return std::move(m_text); }
    ScriptObject* object() const { return m_object; }

private:
    explicit ScriptValue(ScriptValueKind kind, int32_t value = 0)
        : m_kind(kind)
        , m_value(value)
    { }

    ScriptValueKind m_kind { ScriptValueKind::None };
    int32_t m_value { 0 };
    std::string m_text;
    ScriptObject* m_object { nullptr };
};
