/*
 * Builds, frees and reads markup trees whose nodes lie either in a parsed root's arena or on the
 * heap, and frees each kind in its own way. A node from makeElement or makeText owns a
 * zero-terminated heap copy of its text. A root from makeArenaRoot shares one allocation with its
 * arena pointer, and the destroying delete frees the root first and the arena after it. Appending
 * a heap node sets m_hasHeapNodes on the top node, which tells an arena root's destructor to walk
 * its children rather than leave them all to the arena. Look-ups go from a MarkupPath to an
 * element, then to its first text child, then to a number or flag read from that text.
 */
#include "markup/MarkupNode.h"

#include "markup/MarkupArena.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

MarkupNode::MarkupNode(Kind kind, TagId tag)
    : m_kind(kind)
    , m_tag(tag)
{ }

// Frees a text owned before, so calling it again does not leak; an owned text is released with
// delete[] in dropText.
void MarkupNode::setText(const char* text, size_t length, bool owned)
{
    dropText();
    m_text = text;
    m_textLength = static_cast<uint32_t>(length);
    m_ownsText = owned;
}

void MarkupNode::dropText()
{
    if (m_ownsText)
        delete[] m_text;
    // Reset to a static empty string rather than null, so that text() and value() always give a
    // valid view.
    m_text = "";
    m_textLength = 0;
    m_ownsText = false;
}

namespace {

// The copy ends in a zero so that the numeric readers can pass its data straight to strtol.
const char* heapCopy(std::string_view text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    return copy;
}

}

std::unique_ptr<MarkupNode> MarkupNode::makeElement(std::string_view name)
{
    TagId tag = tagIdOf(name);
    std::unique_ptr<MarkupNode> node(new MarkupNode(Kind::Element, tag));
    // Known names are answered from tagName, so only an unknown name needs a copy of its own.
    if (tag == TagId::Undefined)
        node->setText(heapCopy(name), name.size(), true);
    return node;
}

std::unique_ptr<MarkupNode> MarkupNode::makeText(std::string content)
{
    std::unique_ptr<MarkupNode> node(new MarkupNode(Kind::Text, TagId::Undefined));
    node->setText(heapCopy(content), content.size(), true);
    return node;
}

// The root comes first, so that a pointer to it is one to the whole. Keeping the arena here
// rather than in every node keeps each node of a big tree a pointer smaller.
struct MarkupNode::ArenaRoot
{
    MarkupNode node;
    MarkupArena* arena { nullptr }; // owned
};

std::unique_ptr<MarkupNode> MarkupNode::makeArenaRoot(std::string_view name)
{
    // Standard layout puts node at offset zero, so &root->node is the address of the whole
    // ArenaRoot; arena(), adoptArena and the destroying delete cast back on that basis.
    static_assert(std::is_standard_layout_v<ArenaRoot>);
    TagId tag = tagIdOf(name);
    auto* root = new ArenaRoot { MarkupNode(Kind::Element, tag) };
    root->node.m_isArenaRoot = true;
    if (tag == TagId::Undefined)
        root->node.setText(heapCopy(name), name.size(), true);
    return std::unique_ptr<MarkupNode>(&root->node);
}

MarkupArena* MarkupNode::arena() const
{
    return m_isArenaRoot ? reinterpret_cast<const ArenaRoot*>(this)->arena : nullptr;
}

void MarkupNode::adoptArena(std::unique_ptr<MarkupArena> arena)
{
    if (!m_isArenaRoot)
        return;
    auto* root = reinterpret_cast<ArenaRoot*>(this);
    // A second adopted arena replaces the first and frees it.
    delete root->arena;
    root->arena = arena.release();
}

void MarkupNode::operator delete(MarkupNode* node, std::destroying_delete_t)
{
    // A plain node is destroyed and freed as usual; an arena root's memory is the larger
    // ArenaRoot.
    if (!node->m_isArenaRoot) {
        node->~MarkupNode();
        ::operator delete(node);
        return;
    }
    auto* root = reinterpret_cast<ArenaRoot*>(node);
    MarkupArena* arena = root->arena;
    root->~ArenaRoot(); // only unlinks the nodes in the arena
    ::operator delete(root);
    // The arena goes last because the root's destructor may still walk the arena nodes while
    // unlinking them, and their texts lie in the arena's buffer.
    delete arena;
}

MarkupNode::~MarkupNode()
{
    // A parsed tree made only of nodes in its arena goes with the arena in one piece.
    if (arena() && !m_hasHeapNodes)
        m_firstChild = nullptr;
    // When heap nodes lie anywhere below, the full walk runs so that each of them is deleted;
    // arena nodes met on the way are only unlinked.
    deleteChildren();
    dropText();
}

// Without recursion (a tree may be as deep as its file is long): children go before their
// parent, walking back up through the parent links. Nodes in the root's arena are only
// unlinked; the arena goes with the root.
void MarkupNode::deleteChildren()
{
    MarkupNode* node = std::exchange(m_firstChild, nullptr);
    while (node) {
        // Taking the first child out makes the parent look childless when the walk comes back to
        // it, so it is then deleted instead of entered again. For A with children B and C: B goes,
        // then C, whose missing sibling leads back up to A; A goes, and since A's parent is this,
        // the walk ends.
        if (MarkupNode* child = std::exchange(node->m_firstChild, nullptr)) {
            node = child;
            continue;
        }
        MarkupNode* next = node->m_nextSibling;
        if (!next && node->m_parent != this)
            next = node->m_parent; // its children are gone: its turn comes
        // A heap node's own destructor then finds no children and only drops its text.
        if (!node->m_inArena)
            delete node;
        node = next;
    }
}

void MarkupNode::clear()
{
    deleteChildren();
    dropText();
}

MarkupNode* MarkupNode::appendChild(std::unique_ptr<MarkupNode> owned)
{
    MarkupNode* top = this;
    while (top->m_parent)
        top = top->m_parent;
    // Marks the top node so that, if it is an arena root, its destructor walks the tree instead of
    // leaving every node to the arena.
    top->m_hasHeapNodes = true;
    return appendNode(owned.release(), lastChild());
}

MarkupNode* MarkupNode::appendNode(MarkupNode* child, MarkupNode* last)
{
    child->m_parent = this;
    child->m_nextSibling = nullptr;
    if (last)
        last->m_nextSibling = child;
    else
        m_firstChild = child;
    return child;
}

MarkupNode* MarkupNode::lastChild() const
{
    MarkupNode* last = m_firstChild;
    while (last && last->m_nextSibling)
        last = last->m_nextSibling;
    return last;
}

std::string_view MarkupNode::text() const
{
    if (m_kind == Kind::Element && m_tag != TagId::Undefined)
        return tagName(m_tag);
    return { m_text, m_textLength };
}

std::optional<std::string_view> MarkupNode::value() const
{
    if (!m_firstChild || !m_firstChild->isText())
        return std::nullopt;
    return m_firstChild->text();
}

namespace {

const MarkupNode* findSteps(const MarkupNode& node, const MarkupPath& path, int step)
{
    // Depth first with backtracking: a matching child through which the rest of the path fails is
    // passed over for its next matching sibling. The recursion is only as deep as the path.
    TagId wanted = path.step(step);
    for (const MarkupNode* child = node.firstChild(); child; child = child->nextSibling()) {
        if (!child->isElement() || child->tag() != wanted)
            continue;
        if (step + 1 == path.depth())
            return child;
        if (const MarkupNode* found = findSteps(*child, path, step + 1))
            return found;
    }
    return nullptr;
}

}

const MarkupNode* MarkupNode::find(const MarkupPath& path) const
{
    return path.isValid() ? findSteps(*this, path, 0) : nullptr;
}

MarkupNode* MarkupNode::find(const MarkupPath& path)
{
    return const_cast<MarkupNode*>(static_cast<const MarkupNode*>(this)->find(path));
}

const MarkupNode* MarkupNode::match(const MarkupNode* pattern) const
{
    if (!pattern || pattern->m_tag != m_tag)
        return nullptr;
    // Only the pattern's first children are followed. For this node a with children x and b(c) and
    // a pattern a>b>c, x is skipped and the c under b is answered.
    if (!pattern->m_firstChild)
        return this;
    for (const MarkupNode* child = m_firstChild; child; child = child->m_nextSibling) {
        if (const MarkupNode* found = child->match(pattern->m_firstChild))
            return found;
    }
    return nullptr;
}

std::optional<std::string_view> MarkupNode::valueAt(const MarkupPath& path) const
{
    const MarkupNode* element = find(path);
    return element ? element->value() : std::nullopt;
}

std::optional<std::string> MarkupNode::textAt(const MarkupPath& path) const
{
    auto value = valueAt(path);
    if (!value)
        return std::nullopt;
    return std::string(*value);
}

int MarkupNode::intInRange(int minimum, int maximum, int fallback, const MarkupPath& path) const
{
    int value = intAt(fallback, path);
    // With range [1,10] and fallback 5, "12" gives 5 and "abc" (read as 0) also gives 5; with
    // range [0,10], "abc" gives 0.
    return value >= minimum && value <= maximum ? value : fallback;
}

namespace {

long longOf(long fallback, std::optional<std::string_view> value)
{
    if (!value)
        return fallback;
    // A text node's content is zero-terminated.
    return std::strtol(value->data(), nullptr, 10);
}

int intOf(int fallback, std::optional<std::string_view> value)
{
    // Saturates instead of truncating, so "3000000000" gives INT_MAX.
    return static_cast<int>(std::clamp<long>(longOf(fallback, value), INT_MIN, INT_MAX));
}

uint32_t unsignedOf(uint32_t fallback, std::optional<std::string_view> value)
{
    if (!value)
        return fallback;
    const char* text = value->data();
    // The blanks isspace counts in the C locale: space and \t through \r.
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // "abc" or "-" gives 0, not the fallback, as strtoul does.
    if (*text < '0' || *text > '9')
        return 0; // no number
    uint32_t result = 0;
    if (*text != '0') {
        // Decimal, as base 0 reads it without a leading 0: most values are times and counts.
        uint64_t magnitude = 0;
        for (; *text >= '0' && *text <= '9'; ++text) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(*text - '0');
            // Stops at the first digit that passes 32 bits, so "4294967296" gives UINT32_MAX.
            if (magnitude > UINT32_MAX)
                return UINT32_MAX;
        }
        result = static_cast<uint32_t>(magnitude);
        // Negation wraps as strtoul's does: "-1" gives 4294967295.
        return negative ? 0u - result : result;
    }
    errno = 0;
    // After a leading 0, base 0 picks the base: "0x1F" gives 31 and "017" gives 15. The sign was
    // already skipped.
    unsigned long long magnitude = std::strtoull(text, nullptr, 0);
    if (errno == ERANGE || magnitude > UINT32_MAX)
        return UINT32_MAX;
    result = static_cast<uint32_t>(magnitude);
    return negative ? 0u - result : result;
}

}

int MarkupNode::intAt(int fallback, const MarkupPath& path) const
{
    return intOf(fallback, valueAt(path));
}

int MarkupNode::intValue(int fallback) const
{
    return intOf(fallback, value());
}

long MarkupNode::longAt(long fallback, const MarkupPath& path) const
{
    return longOf(fallback, valueAt(path));
}

uint32_t MarkupNode::unsignedAt(uint32_t fallback, const MarkupPath& path) const
{
    return unsignedOf(fallback, valueAt(path));
}

uint32_t MarkupNode::unsignedValue(uint32_t fallback) const
{
    return unsignedOf(fallback, value());
}

bool MarkupNode::boolAt(bool fallback, const MarkupPath& path) const
{
    auto value = valueAt(path);
    if (!value || value->empty())
        return fallback;
    // Only the exact lowercase "true" counts as true; "1" and "TRUE" give false.
    return *value == "true";
}
