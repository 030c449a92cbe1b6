#pragma once

#include <string>

class ScriptObject;

// One of a Tesk's own stored settings (the script's Prefs), saved in its state entry.
struct DynamicPreference
{
    std::string name;
    std::string value;
    // The script's DynPref object made for this record, or null; not owned.
    ScriptObject* scriptObject { nullptr };
};
