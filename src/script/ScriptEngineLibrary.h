#pragma once

#include <string>

// The JavaScript engine's shared library, loaded when the script engine first starts rather
// than with the program: a desktop whose Tesks run no script never maps it (some 2.5 MB).
//
// The code calls the engine's functions as usual. Where the program is built to load the
// engine late (NIMBREL_SCRIPT_ENGINE_LATE), each function it calls (ScriptEngineLibraryFunctions.inc)
// is a jump through a table that load() fills from the library; before that, a call aborts
// with a message, as it is a fault of the program. Elsewhere the library is linked as usual and
// load() has nothing to do.
namespace ScriptEngineLibrary {

// Loads the library dlopen finds by this name, unless loaded already. False when it cannot be
// loaded or lacks a function, with error saying why; the table is then left as it was, and a
// later call may try again.
bool load(const std::string& fileName, std::string& error);
// The same, for the library named when the program was built.
bool load(std::string& error);

bool isLoaded();

}
