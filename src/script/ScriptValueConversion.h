#pragma once

#include "script/ScriptValue.h"

#include <js/TypeDecls.h>

#include <optional>
#include <string>
#include <string_view>

// Conversions between engine values and ScriptValues. Texts cross byte by byte: each engine
// character is narrowed to its low byte on the way out, each byte widened to one character on
// the way in, so any bytes (UTF-8 included) round-trip.

// undefined: Undefined; a host object: Object; a function: Function; a string: Text; a number
// with an exact 32-bit integer value: Integer; a boolean: Boolean. Anything else (null, other
// objects, fractions, symbols) gives None.
ScriptValue toScriptValue(JSContext*, JS::HandleValue);

// None and Undefined: undefined; Boolean, Integer, Text as such; Object: its bound engine
// object. Fails for an unbound object and for Function.
bool toEngineValue(JSContext*, const ScriptValue&, JS::MutableHandleValue);

// None and Undefined: "undefined"; Boolean: "true" or "false"; Integer: its decimal text; Text:
// itself. Objects and functions give nothing.
std::optional<std::string> scriptValueToText(const ScriptValue&);

// The string's characters, each narrowed to its low byte; false when the engine cannot read it.
bool narrowString(JSContext*, JSString*, std::string& bytes);
// A new engine string with one character per byte; null when out of memory.
JSString* widenText(JSContext*, std::string_view bytes);
