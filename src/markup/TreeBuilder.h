#pragma once

#include "markup/MarkupHandler.h"
#include "markup/TagId.h"

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>

class MarkupArena;
class MarkupNode;
class TextBuffer;

// Builds a tree from the reader's calls. Texts made of blanks only are dropped; every other
// text is normalised by the element that holds it: kept as it stands under "teskscript",
// with its line feeds under "note" (multi-line collapse), single-line everywhere else. A text
// that follows a text is appended to it and the whole collapsed to one line. An end tag closes
// the nearest open element of its name and everything inside it; one that names the root or
// nothing open changes nothing.
//
// Texts and unknown names stay where the reader found them: they are normalised in the buffer
// (which only shrinks them, and a joined text fits where its pieces and the markup between them
// were), so the tree keeps the buffer instead of copies.
class TreeBuilder final : public MarkupHandler
{
public:
    TreeBuilder();
    ~TreeBuilder() override;

    void onStartTag(std::string_view name) override;
    void onEndTag(std::string_view name) override;
    void onText(std::span<char> text) override;

    // The tree built so far (null when no start tag came), which keeps the buffer the reader
    // read; the builder is then empty.
    std::unique_ptr<MarkupNode> takeRoot(TextBuffer texts);

private:
    MarkupNode* newNode(bool element, TagId tag);
    // Appends the node to the current element.
    void append(MarkupNode*);
    void joinText(std::span<char> text);
    uint32_t& openCount(const MarkupNode& element);
    bool matches(const MarkupNode& element, TagId tag, std::string_view name) const;

    std::unique_ptr<MarkupNode> m_root;
    // Every node but the root, until takeRoot hands it to the root.
    std::unique_ptr<MarkupArena> m_arena;
    MarkupNode* m_current { nullptr };
    MarkupNode* m_currentLast { nullptr }; // the current element's last child
    // The last text node while no tag followed it, so that a text can still be appended to it,
    // and where its content lies.
    MarkupNode* m_openText { nullptr };
    std::span<char> m_openContent;
    // Whether the open text is collapsed to one line already (then a text appended to it only
    // needs its own collapsing).
    bool m_openCollapsed { false };
    // How many elements of each name are open (the current element and its ancestors), so
    // that an end tag that closes nothing costs no walk up a deep tree.
    std::array<uint32_t, knownTagCount + 1> m_openKnown {};
    std::unordered_map<std::string_view, uint32_t> m_openUnknown;
};

// Parses the buffer into a tree, which takes over the buffer's storage: the buffer is left
// empty (one that borrows its storage is copied instead, and left as it was). Null when it
// holds no start tag.
std::unique_ptr<MarkupNode> parseMarkup(TextBuffer& buffer);
// Reads and parses a whole file; null when the file is missing, unreadable, empty or holds
// 20,971,520 bytes or more, and when it holds no start tag.
std::unique_ptr<MarkupNode> readMarkupFile(std::string_view path);
