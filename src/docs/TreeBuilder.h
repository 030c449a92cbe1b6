#pragma once

#include "docs/MarkupHandler.h"
#include "docs/TagId.h"

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>

class MarkupNode;
class TextBuffer;

// Builds a tree from the reader's calls. Texts made of blanks only are dropped; every other
// text is normalised by the element that holds it: kept as it stands under "teskscript",
// with its line feeds under "note" (multi-line collapse), single-line everywhere else. A text
// that follows a text is appended to it and the whole collapsed to one line. An end tag closes
// the nearest open element of its name and everything inside it; one that names the root or
// nothing open changes nothing.
class TreeBuilder final : public MarkupHandler
{
public:
    TreeBuilder();
    ~TreeBuilder() override;

    void onStartTag(std::string_view name) override;
    void onEndTag(std::string_view name) override;
    void onText(std::span<char> text) override;

    // The tree built so far (null when no start tag came); the builder is then empty.
    std::unique_ptr<MarkupNode> takeRoot();

private:
    uint32_t& openCount(const MarkupNode& element);
    bool matches(const MarkupNode& element, TagId tag, std::string_view name) const;

    std::unique_ptr<MarkupNode> m_root;
    MarkupNode* m_current { nullptr };
    MarkupNode* m_last { nullptr };
    // How many elements of each name are open (the current element and its ancestors), so
    // that an end tag that closes nothing costs no walk up a deep tree.
    std::array<uint32_t, knownTagCount + 1> m_openKnown {};
    std::unordered_map<std::string_view, uint32_t> m_openUnknown;
};

// Parses the buffer (changing it) into a tree; null when it holds no start tag.
std::unique_ptr<MarkupNode> parseMarkup(TextBuffer& buffer);
// Reads and parses a whole file; null when the file is missing, unreadable, empty or holds
// 20,971,520 bytes or more, and when it holds no start tag.
std::unique_ptr<MarkupNode> readMarkupFile(std::string_view path);
