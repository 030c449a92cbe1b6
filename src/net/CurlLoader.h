#pragma once

#include <memory>
#include <mutex>
#include <string>

class CurlLibrary;

// Loads libcurl when the first request needs it: a desktop whose refreshes are not due yet
// never maps libcurl, nor the TLS, LDAP and Kerberos libraries it brings along. The entry
// points build one for a run and hand it to their HTTP client; any thread may ask for the
// library, and every caller gets the same one.
class CurlLoader
{
public:
    // The library the program was built against.
    CurlLoader();
    // The library dlopen finds by this name.
    explicit CurlLoader(std::string fileName);
    ~CurlLoader();

    CurlLoader(const CurlLoader&) = delete;
    CurlLoader& operator=(const CurlLoader&) = delete;

    // Loads and initialises the library on the first call. One that cannot be loaded is not
    // usable and says why; it is not tried again.
    const CurlLibrary& library() const;

private:
    std::string m_fileName;
    mutable std::once_flag m_loaded;
    mutable std::unique_ptr<CurlLibrary> m_library;
};
