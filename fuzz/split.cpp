// Any bytes as a state file read a part at a time: the rest and each part, parsed apart, give
// the tree the whole text gives (with the parts left empty in the rest). Aborts on a difference.
#include "markup/MarkupNode.h"
#include "markup/MarkupSplit.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void describe(
    const MarkupNode& node, std::string& out, bool emptyEntries, std::vector<const MarkupNode*>* entries)
{
    out += node.isText() ? "'" : "<";
    out += node.text();
    out += node.tag() == TagId::Undefined ? "?" : "";
    out += "(";
    for (const MarkupNode* child = node.firstChild(); child; child = child->nextSibling()) {
        if (emptyEntries && child->isElement() && child->tag() == TagId::tesk) {
            out += "<tesk()";
            if (entries)
                entries->push_back(child);
            continue;
        }
        describe(*child, out, false, nullptr);
    }
    out += ")";
}

std::string pictureOf(std::string_view text)
{
    TextBuffer buffer(text);
    std::unique_ptr<MarkupNode> root = parseMarkup(buffer);
    std::string out;
    if (root)
        describe(*root, out, false, nullptr);
    return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    TextBuffer buffer(input);
    std::unique_ptr<MarkupNode> whole = parseMarkup(buffer);
    std::string wholeRest;
    std::vector<const MarkupNode*> entries;
    if (whole)
        describe(*whole, wholeRest, true, &entries);

    MarkupSplit split = splitTopLevel(input, TagId::tesk);
    if (split.parts.empty()) {
        // A text that is not split stays whole.
        if (split.rest != input || (!entries.empty() && input.find("<![") == std::string_view::npos))
            std::abort();
        return 0;
    }
    if (pictureOf(split.rest) != wholeRest || split.parts.size() != entries.size())
        std::abort();
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string expected;
        describe(*entries[i], expected, false, nullptr);
        if (pictureOf(split.parts[i]) != expected)
            std::abort();
    }
    return 0;
}
