#include "script/ScriptEngineLibrary.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifdef NIMBREL_SCRIPT_ENGINE_LATE
#include <dlfcn.h>
#endif

namespace {

std::mutex loading;
bool loaded = false;

}

#ifdef NIMBREL_SCRIPT_ENGINE_LATE

namespace {

constexpr const char* functionNames[] = {
#define SCRIPT_ENGINE_FUNCTION(index, name) #name,
#include "script/ScriptEngineLibraryFunctions.inc"
#undef SCRIPT_ENGINE_FUNCTION
};
constexpr size_t functionCount = std::size(functionNames);

[[noreturn]] void calledBeforeLoaded()
{
    std::fputs(
        "Nimbrel: a script engine function was called before the engine's library was loaded.\n", stderr);
    std::abort();
}

}

// The table the jumps go through; only this file and its jumps know it.
extern "C" __attribute__((visibility("hidden"))) void (*nimbrelScriptEngineFunctions[functionCount])();

void (*nimbrelScriptEngineFunctions[functionCount])() = {
#define SCRIPT_ENGINE_FUNCTION(index, name) calledBeforeLoaded,
#include "script/ScriptEngineLibraryFunctions.inc"
#undef SCRIPT_ENGINE_FUNCTION
};

// One jump per function, under the function's own linker name, so that every call the code
// makes lands here and goes on to the library's function with its registers untouched.
#if defined(__x86_64__)
#define SCRIPT_ENGINE_FUNCTION(index, name)                                                                  \
    asm(".text\n.globl " #name "\n.type " #name ", @function\n.p2align 3\n" #name ":\n"                      \
        "    jmp *nimbrelScriptEngineFunctions+8*" #index "(%rip)\n.size " #name ", .-" #name "\n");
#else
#error "Loading the script engine late needs this processor's jump: build with NIMBREL_SCRIPT_ENGINE_LATE off"
#endif
#include "script/ScriptEngineLibraryFunctions.inc"
#undef SCRIPT_ENGINE_FUNCTION

bool ScriptEngineLibrary::load(const std::string& fileName, std::string& error)
{
    std::lock_guard lock(loading);
    if (loaded)
        return true;
    void* library = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        error = "the script engine's library could not be loaded: " + std::string(reason ? reason : fileName);
        return false;
    }
    // All or nothing: a library that lacks one function fills no slot.
    std::array<void*, functionCount> found {};
    for (size_t i = 0; i < functionCount; ++i) {
        found[i] = ::dlsym(library, functionNames[i]);
        if (!found[i]) {
            error = "the script engine's library " + fileName + " lacks " + functionNames[i];
            ::dlclose(library);
            return false;
        }
    }
    for (size_t i = 0; i < functionCount; ++i)
        nimbrelScriptEngineFunctions[i] = reinterpret_cast<void (*)()>(found[i]);
    // The library stays loaded for the rest of the process: the engine cannot start twice.
    loaded = true;
    return true;
}

bool ScriptEngineLibrary::load(std::string& error)
{
    return load(NIMBREL_SCRIPT_ENGINE_LIBRARY, error);
}

#else

bool ScriptEngineLibrary::load(const std::string&, std::string&)
{
    std::lock_guard lock(loading);
    loaded = true;
    return true;
}

bool ScriptEngineLibrary::load(std::string& error)
{
    return load({}, error);
}

#endif

bool ScriptEngineLibrary::isLoaded()
{
    std::lock_guard lock(loading);
    return loaded;
}
