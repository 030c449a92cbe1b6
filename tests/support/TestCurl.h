#pragma once

#include "net/CurlLoader.h"

// The libcurl of a test program, loaded by the first request of any test; a loaded library
// stays for the process anyway.
inline const CurlLoader& testCurl()
{
    static const CurlLoader loader;
    return loader;
}
