/*
 * Converts values between the engine and ScriptValue and carries text across as bytes.
 * toScriptValue sorts an engine value by its type into the nearest host kind, and toEngineValue
 * builds an engine value back from a host kind. scriptValueToText gives the printable form of the
 * plain kinds. narrowString and widenText are the byte-level string halves the two converters use,
 * so text goes one character per byte each way.
 */
#include "script/ScriptValueConversion.h"

#include "script/ScriptClass.h"
#include "script/ScriptObject.h"

#include <js/String.h>
#include <jsapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The checks run in order. A function object answers Function before any host lookup, and null,
// symbols and plain script objects fall through to None at the end.
ScriptValue toScriptValue(JSContext* cx, JS::HandleValue value)
{
    if (value.isUndefined())
        return ScriptValue::undefined();
    if (value.isBoolean())
        return ScriptValue::boolean(value.toBoolean());
    if (value.isInt32())
        return ScriptValue::integer(value.toInt32());
    if (value.isDouble()) {
        // The engine may hold a whole number as a double (Math.floor answers one); it counts as
        // an integer when it is exactly one.
        double number = value.toDouble();
        // For example, 3.0 gives Integer 3, while 2.5 fails the trunc test and 2147483648.0 is
        // above INT32_MAX. Minus zero is kept out because it would become 0 and lose its sign. NaN
        // fails the equality, and an infinity fails the range.
        if (std::trunc(number) == number && number >= INT32_MIN && number <= INT32_MAX
            && !(number == 0 && std::signbit(number)))
            return ScriptValue::integer(static_cast<int32_t>(number));
        return ScriptValue::none();
    }
    if (value.isString()) {
        std::string bytes;
        // A string the engine cannot flatten gives None, never partial text.
        if (!narrowString(cx, value.toString(), bytes))
            return ScriptValue::none();
        return ScriptValue::fromText(std::move(bytes));
    }
    if (value.isObject()) {
        JSObject* object = &value.toObject();
        if (JS_ObjectIsFunction(object))
            return ScriptValue::function();
        if (ScriptObject* host = ScriptClass::hostOf(object))
            return ScriptValue::fromObject(host);
    }
    return ScriptValue::none();
}

bool toEngineValue(JSContext* cx, const ScriptValue& value, JS::MutableHandleValue out)
{
    // Both None and Undefined become undefined, so neither can fail.
    switch (value.kind()) {
    case ScriptValueKind::None:
    case ScriptValueKind::Undefined:
        out.setUndefined();
        return true;
    case ScriptValueKind::Boolean:
        out.setBoolean(value.value() != 0);
        return true;
    case ScriptValueKind::Integer:
        out.setInt32(value.value());
        return true;
    case ScriptValueKind::Text: {
        JSString* string = widenText(cx, value.text());
        if (!string)
            return false;
        out.setString(string);
        return true;
    }
    case ScriptValueKind::Object:
        // There is no engine object to hand back for a null or unbound host object.
        if (!value.object() || !value.object()->isBound())
            return false;
        out.setObject(*value.object()->engineObject());
        return true;
    case ScriptValueKind::Function:
        return false;
    }
    // This is reached only for a kind value outside the enumerators.
    return false;
}

std::optional<std::string> scriptValueToText(const ScriptValue& value)
{
    switch (value.kind()) {
    case ScriptValueKind::None:
    case ScriptValueKind::Undefined:
        return std::string("undefined");
    case ScriptValueKind::Boolean:
        return std::string(value.value() ? "true" : "false");
    case ScriptValueKind::Integer:
        return std::to_string(value.value());
    case ScriptValueKind::Text:
        return value.text();
    case ScriptValueKind::Object:
    case ScriptValueKind::Function:
        break;
    }
    return std::nullopt;
}

bool narrowString(JSContext* cx, JSString* string, std::string& bytes)
{
    // Flattening a rope may allocate, so it comes before the characters are read.
    JSLinearString* linear = JS_EnsureLinearString(cx, string);
    if (!linear)
        return false;
    // bytes is sized to the character count, so each character fills exactly one byte.
    size_t length = JS::GetLinearStringLength(linear);
    bytes.resize(length);
    // The character pointers stay valid only while no collection runs, so nothing between here and
    // the copy may allocate.
    JS::AutoCheckCannotGC noGC;
    if (JS::LinearStringHasLatin1Chars(linear)) {
        const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(noGC, linear);
        std::copy(chars, chars + length, reinterpret_cast<unsigned char*>(bytes.data()));
        return true;
    }
    const char16_t* chars = JS::GetTwoByteLinearStringChars(noGC, linear);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(chars[i] & 0xff);
    return true;
}

JSString* widenText(JSContext* cx, std::string_view bytes)
{
    // The engine reads these bytes as Latin-1: one character per byte, no decoding.
    return JS_NewStringCopyN(cx, bytes.data(), bytes.size());
}
