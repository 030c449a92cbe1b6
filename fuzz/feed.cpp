// Any bytes as a fetched feed (RSS, Atom, TeskFood or neither), read twice into one document
// as two refreshes would: once as a script's text, once as a response with an address to
// resolve links against and a charset from its server.
#include "docs/TeskDocument.h"
#include "docs/TeskFoodReader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    TeskDocument document("feed.tesk");
    TeskFoodReader::read(document, input);
    TeskFoodReader::read(document, input, FeedOrigin { "http://fuzz.test/feeds/a/rss.xml?x=1", "KOI8-R" });
    return 0;
}
