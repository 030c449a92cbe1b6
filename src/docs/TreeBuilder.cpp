/*
 * Builds a MarkupNode tree from the reader's start-tag, end-tag and text callbacks. Every node
 * except the root lives in a MarkupArena, which takeRoot hands to the root so that the nodes last
 * as long as the root does. Per-tag open counts (an array for known tags, a map by name for
 * unknown ones) decide whether an end tag closes an open element or is ignored. Consecutive text
 * callbacks are joined in m_joined and copied into the arena by finishJoin, which runs before each
 * tag and before takeRoot.
 */
#include "docs/TreeBuilder.h"

#include "core/Files.h"
#include "docs/MarkupArena.h"
#include "docs/MarkupNode.h"
#include "docs/MarkupReader.h"
#include "docs/TextBuffer.h"
#include "text/TextHelpers.h"

#include <algorithm>
#include <new>
#include <string>

TreeBuilder::TreeBuilder() = default;
TreeBuilder::~TreeBuilder() = default;

std::unique_ptr<MarkupNode> TreeBuilder::takeRoot()
{
    // finishJoin runs first, because a pending joined text still points into m_joined rather than
    // into the arena.
    finishJoin();
    m_current = m_last = nullptr;
    m_openKnown.fill(0);
    m_openUnknown.clear();
    // With no root, there is no arena either, since both come from the first start tag.
    if (m_root)
        m_root->m_arena = std::move(m_arena);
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

uint32_t& TreeBuilder::openCount(const MarkupNode& element)
{
    // Known tags index the array by their TagId value. Unknown ones are counted by name, and
    // operator[] adds a zero count for a new name.
    if (element.tag() != TagId::Undefined)
        return m_openKnown[static_cast<size_t>(element.tag())];
    return m_openUnknown[element.text()];
}

bool TreeBuilder::matches(const MarkupNode& element, TagId tag, std::string_view name) const
{
    // A known tag matches by id alone; an unknown tag matches only an unknown element of the same
    // name.
    if (tag != TagId::Undefined)
        return element.tag() == tag;
    return element.tag() == TagId::Undefined && element.text() == name;
}

void TreeBuilder::onStartTag(std::string_view name)
{
    finishJoin();
    TagId tag = tagIdOf(name);
    MarkupNode* element;
    if (m_current) {
        element = m_current->appendNode(newNode(true, tag));
        // Unknown elements keep their name as text copied into the arena, which openCount and
        // matches later compare.
        if (tag == TagId::Undefined)
            element->setText(m_arena->copyText(name), name.size(), false);
    } else {
        if (m_root)
            return; // only reachable after takeRoot; never a second root
        // The root is made outside the arena, and the arena is created along with it.
        m_root = MarkupNode::makeElement(name);
        m_arena = std::make_unique<MarkupArena>();
        element = m_root.get();
    }
    ++openCount(*element);
    m_current = m_last = element;
}

void TreeBuilder::onEndTag(std::string_view name)
{
    if (!m_current)
        return;
    finishJoin();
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
    if (closes) {
        MarkupNode* element = m_current;
        while (true) {
            // Every element passed on the way up is closed too, so an unclosed title inside item
            // ends with item.
            --openCount(*element);
            if (matches(*element, tag, name))
                break;
            element = element->parent();
        }
        m_current = element->parent();
    }
    // m_last now points at an element, so text after an end tag starts a new text node instead of
    // joining the previous one.
    m_last = m_current;
}

void TreeBuilder::onText(std::span<char> text)
{
    // Text before the root, or text of only blank bytes, makes no node.
    if (!m_current || std::all_of(text.begin(), text.end(), isBlankByte))
        return;
    if (m_last && m_last->isText()) {
        joinText(text);
        return;
    }
    size_t length = text.size();
    m_lastCollapsed = false;
    // Note text keeps its line breaks, teskscript text keeps its length unchanged, and all other
    // text is collapsed to one line in the caller's buffer.
    if (m_current->tag() == TagId::note) {
        length = collapseWhitespace(text.data(), length, LineMode::MultiLine);
    } else if (m_current->tag() != TagId::teskscript) {
        length = collapseWhitespace(text.data(), length, LineMode::SingleLine);
        m_lastCollapsed = true;
    }
    MarkupNode* node = m_current->appendNode(newNode(false, TagId::Undefined));
    node->setText(m_arena->copyText({ text.data(), length }), length, false);
    m_last = node;
}

// The last text node's content followed by the text, collapsed to one line as a whole. When
// the content is collapsed already, only the text needs collapsing and at most one blank
// joins the two.
void TreeBuilder::joinText(std::span<char> text)
{
    if (!m_joining) {
        m_joined.assign(m_last->text());
        m_joining = true;
    }
    if (m_lastCollapsed && !m_joined.empty()) {
        bool leadingBlank = isBlankByte(text[0]);
        size_t length = collapseWhitespace(text.data(), text.size(), LineMode::SingleLine);
        // The leading blank is checked before collapsing, which may drop it. So "a b" joined with
        // " c" gives "a b c", with one blank between.
        if (leadingBlank)
            m_joined.push_back(' ');
        m_joined.append(text.data(), length);
    } else {
        m_joined.append(text.data(), text.size());
        m_joined.resize(collapseWhitespace(m_joined.data(), m_joined.size(), LineMode::SingleLine));
        m_lastCollapsed = true;
    }
    // The node points into m_joined until finishJoin copies the text into the arena.
    m_last->setText(m_joined.data(), m_joined.size(), false);
}

void TreeBuilder::finishJoin()
{
    if (!m_joining)
        return;
    m_last->setText(m_arena->copyText(m_joined), m_joined.size(), false);
    m_joined.clear();
    m_joining = false;
}

std::unique_ptr<MarkupNode> parseMarkup(TextBuffer& buffer)
{
    TreeBuilder builder;
    MarkupReader::parse(buffer, builder);
    // takeRoot gives null when the buffer held no start tag.
    return builder.takeRoot();
}

std::unique_ptr<MarkupNode> readMarkupFile(std::string_view path)
{
    TextBuffer buffer;
    // An unreadable file gives null.
    if (!readWholeFile(path, buffer))
        return nullptr;
    return parseMarkup(buffer);
}
