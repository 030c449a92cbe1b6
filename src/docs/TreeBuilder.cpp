#include "docs/TreeBuilder.h"

#include "core/Files.h"
#include "docs/MarkupNode.h"
#include "docs/MarkupReader.h"
#include "docs/TextBuffer.h"
#include "text/TextHelpers.h"

#include <algorithm>

TreeBuilder::TreeBuilder() = default;
TreeBuilder::~TreeBuilder() = default;

std::unique_ptr<MarkupNode> TreeBuilder::takeRoot()
{
    m_current = m_last = nullptr;
    m_openKnown.fill(0);
    m_openUnknown.clear();
    return std::move(m_root);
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
    auto owned = MarkupNode::makeElement(name);
    MarkupNode* element = owned.get();
    if (m_current) {
        m_current->appendChild(std::move(owned));
    } else {
        if (m_root)
            return; // only reachable through takeRoot's reset; never a second root
        m_root = std::move(owned);
    }
    ++openCount(*element);
    m_current = m_last = element;
}

void TreeBuilder::onEndTag(std::string_view name)
{
    if (!m_current)
        return;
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
            --openCount(*element);
            if (matches(*element, tag, name))
                break;
            element = element->parent();
        }
        m_current = element->parent();
    }
    m_last = m_current;
}

void TreeBuilder::onText(std::span<char> text)
{
    if (!m_current || std::all_of(text.begin(), text.end(), isBlankByte))
        return;
    if (m_last && m_last->isText()) {
        m_last->m_text.append(text.data(), text.size());
        collapseWhitespace(m_last->m_text, LineMode::SingleLine);
        return;
    }
    size_t length = text.size();
    if (m_current->tag() == TagId::note)
        length = collapseWhitespace(text.data(), length, LineMode::MultiLine);
    else if (m_current->tag() != TagId::teskscript)
        length = collapseWhitespace(text.data(), length, LineMode::SingleLine);
    m_last = m_current->appendChild(MarkupNode::makeText(std::string(text.data(), length)));
}

std::unique_ptr<MarkupNode> parseMarkup(TextBuffer& buffer)
{
    TreeBuilder builder;
    MarkupReader::parse(buffer, builder);
    return builder.takeRoot();
}

std::unique_ptr<MarkupNode> readMarkupFile(std::string_view path)
{
    TextBuffer buffer;
    if (!readWholeFile(path, buffer))
        return nullptr;
    return parseMarkup(buffer);
}
