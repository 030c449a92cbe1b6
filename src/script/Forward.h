/*
 * Forward declarations of the script layer's classes and enums, for headers that hold only
 * pointers or references to them.
 */
#pragma once

class ItemObject;
class ItemsObject;
class PrefsObject;
class DeveloperConsole;
class DynPrefObject;
class EnginesObject;
class ScriptCall;
class ScriptClass;
class ScriptContext;
class ScriptEngine;
class ScriptFunction;
class ScriptJob;
class ScriptJobListener;
class ScriptObject;
class ScriptResolver;
class ScriptValue;
class TeskObject;

enum class ScriptStart;
enum class GarbageCollection;
enum class ScriptJobType;
enum class ScriptValueKind;
