// Any bytes as a markup file: the reader, the tree builder and the typed look-ups never read
// outside what they were given; decodeText neither.
#include "markup/DecodeText.h"
#include "markup/MarkupNode.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <cstdint>
#include <string>

namespace {

size_t visit(const MarkupNode& node, int depth)
{
    size_t seen = 0;
    for (const MarkupNode* child = node.firstChild(); child; child = child->nextSibling()) {
        seen += child->text().size() + child->value().value_or("").size();
        seen += static_cast<size_t>(child->intValue(0)) + child->unsignedValue(0);
        // The tree may nest as deep as the input; the walk stops well before the stack does.
        if (depth < 1000)
            seen += visit(*child, depth + 1);
    }
    return seen;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    TextBuffer buffer(input);
    if (std::unique_ptr<MarkupNode> root = parseMarkup(buffer)) {
        volatile size_t seen = visit(*root, 0);
        (void)seen;
    }
    std::string text(input);
    decodeText(text);
    return 0;
}
