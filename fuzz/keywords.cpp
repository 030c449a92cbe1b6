// Any bytes as a keyword list and a title: matching never reads outside them, and the list
// written back loads as the same list.
#include "docs/KeywordList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\n');
    std::string_view keywords = input.substr(0, split);
    std::string_view title = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    KeywordList list;
    list.setText(keywords);
    (void)list.matches(title);
    KeywordList loaded;
    loaded.setText(list.text());
    if (loaded.text() != list.text()) {
        std::fprintf(stderr, "keywords change when loaded: [%s] -> [%s]\n", list.text().c_str(),
            loaded.text().c_str());
        std::abort();
    }
    return 0;
}
