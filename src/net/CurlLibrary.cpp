/*
 * Binds the listed libcurl functions from a dlopen handle and runs libcurl's global
 * initialisation. The first missing symbol, or a failed initialisation, sets the error, nulls
 * every pointer and closes the handle. On success the handle is neither stored nor closed, which
 * keeps the library mapped.
 */
#include "net/CurlLibrary.h"

#include <dlfcn.h>

namespace {

// Resolves one function into target; false (with the error set) when the library lacks it.
template <typename Function>
bool resolve(void* library, const char* name, Function& target, std::string& error)
{
    // dlsym returns a void pointer; the cast gives it the declared libcurl function type.
    target = reinterpret_cast<Function>(::dlsym(library, name));
    if (!target)
        error = "libcurl lacks " + std::string(name);
    return target != nullptr;
}

}

CurlLibrary::CurlLibrary(const std::string& fileName)
{
    void* library = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        m_error = "libcurl could not be loaded: " + std::string(reason ? reason : fileName);
        return;
    }
    decltype(&curl_global_init) globalInit = nullptr;
    // The && chain stops at the first missing function, so the error names that one.
    const bool complete = resolve(library, "curl_global_init", globalInit, m_error)
        && resolve(library, "curl_easy_init", easyInit, m_error)
        && resolve(library, "curl_easy_cleanup", easyCleanup, m_error)
        && resolve(library, "curl_easy_setopt", easySetopt, m_error)
        && resolve(library, "curl_easy_perform", easyPerform, m_error)
        && resolve(library, "curl_easy_getinfo", easyGetinfo, m_error)
        && resolve(library, "curl_easy_strerror", easyStrerror, m_error)
        && resolve(library, "curl_slist_append", slistAppend, m_error)
        && resolve(library, "curl_slist_free_all", slistFreeAll, m_error)
        && resolve(library, "curl_url", url, m_error)
        && resolve(library, "curl_url_cleanup", urlCleanup, m_error)
        && resolve(library, "curl_url_set", urlSet, m_error)
        && resolve(library, "curl_url_get", urlGet, m_error) && resolve(library, "curl_free", free, m_error);
    // Global initialisation runs only when every function resolved.
    if (complete && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        m_error = "libcurl could not be initialised";
    // On any error, earlier lookups may already have set some pointers, so all of them are cleared
    // below.
    if (m_error.empty())
        return;
    // Half a library is no library: every function stays null.
    easyInit = nullptr;
    easyCleanup = nullptr;
    easySetopt = nullptr;
    easyPerform = nullptr;
    easyGetinfo = nullptr;
    easyStrerror = nullptr;
    slistAppend = nullptr;
    slistFreeAll = nullptr;
    url = nullptr;
    urlCleanup = nullptr;
    urlSet = nullptr;
    urlGet = nullptr;
    free = nullptr;
    ::dlclose(library);
}
