#include "markup/TreeBuilder.h"

#include "core/Files.h"
#include "markup/MarkupArena.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupReader.h"
#include "text/TextBuffer.h"
#include "text/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <new>

TreeBuilder::TreeBuilder() = default;
// The tree's nodes lie in the arena: the root goes first.
TreeBuilder::~TreeBuilder()
{
    m_root.reset();
}

std::unique_ptr<MarkupNode> TreeBuilder::takeRoot(TextBuffer texts)
{
    m_current = m_currentLast = m_openText = nullptr;
    m_openKnown.fill(0);
    m_openUnknown.clear();
    if (m_root) {
        m_arena->keepTexts(std::move(texts));
        m_root->adoptArena(std::move(m_arena));
    }
    m_arena.reset();
    return std::move(m_root);
}

MarkupNode* TreeBuilder::newNode(bool element, TagId tag)
{
    void* place = m_arena->allocate(sizeof(MarkupNode), alignof(MarkupNode));
    auto* node = new (place) MarkupNode(element ? MarkupNode::Kind::Element : MarkupNode::Kind::Text, tag);
    node->m_inArena = true;
    return node;
}

void TreeBuilder::append(MarkupNode* node)
{
    m_current->appendNode(node, m_currentLast);
    m_currentLast = node;
}

uint32_t& TreeBuilder::openCount(const MarkupNode& element)
{
    if (element.tag() != TagId::Undefined)
        return m_openKnown[static_cast<size_t>(element.tag())];
    return m_openUnknown[element.text()];
}

bool TreeBuilder::matches(const MarkupNode& element, TagId tag, std::string_view name) const
{
    if (tag != TagId::Undefined)
        return element.tag() == tag;
    return element.tag() == TagId::Undefined && element.text() == name;
}

void TreeBuilder::onStartTag(std::string_view name)
{
    m_openText = nullptr;
    TagId tag = tagIdOf(name);
    MarkupNode* element;
    if (m_current) {
        element = newNode(true, tag);
        if (tag == TagId::Undefined)
            element->setText(name.data(), name.size(), false);
        append(element);
    } else {
        if (m_root)
            return; // only reachable after takeRoot; never a second root
        m_root = MarkupNode::makeArenaRoot(name);
        m_arena = std::make_unique<MarkupArena>();
        element = m_root.get();
    }
    ++openCount(*element);
    m_current = element;
    m_currentLast = nullptr;
}

void TreeBuilder::onEndTag(std::string_view name)
{
    if (!m_current)
        return;
    m_openText = nullptr;
    // Most end tags close the current element: no look-up of the name. The root closes nothing
    // when it is the only open element of its name, and it is then.
    bool closesCurrent
        = m_current->tag() != TagId::Undefined ? isNamed(m_current->tag(), name) : name == m_current->text();
    if (closesCurrent) {
        if (m_current == m_root.get())
            return;
        --openCount(*m_current);
        m_currentLast = m_current;
        m_current = m_current->parent();
        return;
    }
    TagId tag = tagIdOf(name);
    uint32_t open = 0;
    if (tag != TagId::Undefined) {
        open = m_openKnown[static_cast<size_t>(tag)];
    } else {
        auto found = m_openUnknown.find(name);
        open = found == m_openUnknown.end() ? 0 : found->second;
    }
    // The nearest open match is the root only when the root is the one open match: then,
    // as when nothing matches, nothing closes.
    bool closes = open > 1 || (open == 1 && !matches(*m_root, tag, name));
    if (!closes)
        return;
    MarkupNode* element = m_current;
    while (true) {
        --openCount(*element);
        if (matches(*element, tag, name))
            break;
        element = element->parent();
    }
    m_current = element->parent();
    m_currentLast = element;
}

void TreeBuilder::onText(std::span<char> text)
{
    if (!m_current || std::all_of(text.begin(), text.end(), isBlankByte))
        return;
    if (m_openText) {
        joinText(text);
        return;
    }
    size_t length = text.size();
    m_openCollapsed = false;
    if (m_current->tag() == TagId::note) {
        length = collapseWhitespace(text.data(), length, LineMode::MultiLine);
    } else if (m_current->tag() != TagId::teskscript) {
        length = collapseWhitespace(text.data(), length, LineMode::SingleLine);
        m_openCollapsed = true;
    }
    // The byte after a text is free: the reader has passed it.
    text.data()[length] = 0;
    MarkupNode* node = newNode(false, TagId::Undefined);
    node->setText(text.data(), length, false);
    append(node);
    m_openText = node;
    m_openContent = text.first(length);
}

// The open text followed by the text, collapsed to one line as a whole, in place: the text
// lies after the open one, behind at least one byte of markup, so it moves down. When the open
// text is collapsed already, only the text needs collapsing and at most one blank joins the two.
void TreeBuilder::joinText(std::span<char> text)
{
    char* start = m_openContent.data();
    char* end = start + m_openContent.size();
    size_t length;
    if (m_openCollapsed && !m_openContent.empty()) {
        bool leadingBlank = isBlankByte(text[0]);
        size_t added = collapseWhitespace(text.data(), text.size(), LineMode::SingleLine);
        if (leadingBlank)
            *end++ = ' ';
        std::memmove(end, text.data(), added);
        length = static_cast<size_t>(end - start) + added;
    } else {
        std::memmove(end, text.data(), text.size());
        length = collapseWhitespace(start, m_openContent.size() + text.size(), LineMode::SingleLine);
        m_openCollapsed = true;
    }
    start[length] = 0;
    m_openText->setText(start, length, false);
    m_openContent = { start, length };
}

std::unique_ptr<MarkupNode> parseMarkup(TextBuffer& buffer)
{
    // The tree keeps the storage its texts lie in.
    TextBuffer texts = buffer.ownsStorage() ? std::move(buffer) : TextBuffer(buffer.view());
    TreeBuilder builder;
    MarkupReader::parse(texts, builder);
    return builder.takeRoot(std::move(texts));
}

std::unique_ptr<MarkupNode> readMarkupFile(std::string_view path)
{
    TextBuffer buffer;
    if (!readWholeFile(path, buffer))
        return nullptr;
    return parseMarkup(buffer);
}
