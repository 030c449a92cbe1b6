// Any bytes as an address: parsing and printing never read outside what they were given.
// (Printing and parsing again need not agree: an address without "://" keeps an "@" in its
// host, as the client has always read such addresses.)
#include "net/UrlParts.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    UrlParts parts;
    if (parseUrl(input, parts)) {
        UrlParts again;
        (void)parseUrl(urlToText(parts), again);
    }
    (void)hidePassword(input);
    return 0;
}
