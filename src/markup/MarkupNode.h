#pragma once

#include "markup/TagId.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

class MarkupArena;

// One node of a markup tree: an element (with its TagId, and its own name when the name is
// unknown) or a text. A node owns its children, which form a list in document order. A parsed
// tree's nodes lie in its root's arena and their texts in the buffer that was parsed, which the
// arena keeps: a node is kept small, as a big file's tree has hundreds of thousands of them.
//
// The typed look-ups take a path that starts below this node. A path's value is the content
// of the reached element's first child when that child is a text; an element without such a
// child counts as missing, and a missing value gives the fallback.
class MarkupNode
{
public:
    enum class Kind : uint8_t { Element = 1, Text = 2 };

    static std::unique_ptr<MarkupNode> makeElement(std::string_view name);
    static std::unique_ptr<MarkupNode> makeText(std::string content);
    ~MarkupNode();

    MarkupNode(const MarkupNode&) = delete;
    MarkupNode& operator=(const MarkupNode&) = delete;
    // A parsed tree's root goes together with the arena that holds the other nodes.
    void operator delete(MarkupNode*, std::destroying_delete_t);

    // Deletes the children and the own text.
    void clear();
    // Appends at the end of the children and answers the child (walks the children).
    MarkupNode* appendChild(std::unique_ptr<MarkupNode> child);

    // The element reached by the path, or null. Among children with the first step's id the
    // first one through which the rest of the path leads is taken.
    const MarkupNode* find(const MarkupPath& path) const;
    MarkupNode* find(const MarkupPath& path);
    // The node under this one that matches a chain of elements: null when the pattern is
    // missing or its id differs from this node's; this node when the pattern has no child;
    // else the first match of the pattern's first child among this node's children.
    const MarkupNode* match(const MarkupNode* pattern) const;

    std::optional<std::string> textAt(const MarkupPath& path) const;
    // The same without copying: valid as long as the tree.
    std::optional<std::string_view> valueAt(const MarkupPath& path) const;
    // The value through intAt when it lies in [minimum, maximum], else the fallback.
    int intInRange(int minimum, int maximum, int fallback, const MarkupPath& path) const;
    // atoi of the value: leading digits after blanks and a sign, 0 for none.
    int intAt(int fallback, const MarkupPath& path) const;
    long longAt(long fallback, const MarkupPath& path) const;
    // strtoul of the value in base 0: "0x" reads as hexadecimal, a leading 0 as octal;
    // 32-bit, saturating like the 32-bit strtoul.
    uint32_t unsignedAt(uint32_t fallback, const MarkupPath& path) const;
    // The fallback when the value is missing or empty; otherwise true only for "true".
    bool boolAt(bool fallback, const MarkupPath& path) const;
    // The same reading of this element's own value.
    int intValue(int fallback) const;
    uint32_t unsignedValue(uint32_t fallback) const;

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Kind::Element; }
    bool isText() const { return m_kind == Kind::Text; }
    TagId tag() const { return m_tag; }
    // An element's name, or a text's content.
    std::string_view text() const;
    // The content of the first child when it is a text node.
    std::optional<std::string_view> value() const;

    MarkupNode* parent() const { return m_parent; }
    MarkupNode* firstChild() const { return m_firstChild; }
    // Walks the children.
    MarkupNode* lastChild() const;
    MarkupNode* nextSibling() const { return m_nextSibling; }

private:
    friend class TreeBuilder;

    // A parsed tree's root, allocated together with the place for its arena.
    struct ArenaRoot;

    MarkupNode(Kind kind, TagId tag);
    static std::unique_ptr<MarkupNode> makeArenaRoot(std::string_view name);
    // A root from makeArenaRoot takes the arena its tree's nodes lie in.
    void adoptArena(std::unique_ptr<MarkupArena>);
    MarkupArena* arena() const;
    // Links the child after `last`, the current last child (null when there is none).
    MarkupNode* appendNode(MarkupNode* child, MarkupNode* last);
    void setText(const char* text, size_t length, bool owned);
    void dropText();
    void deleteChildren();

    Kind m_kind;
    TagId m_tag { TagId::Undefined };
    bool m_inArena : 1 { false }; // the node lies in its root's arena and is never deleted alone
    bool m_ownsText : 1 { false };
    bool m_hasHeapNodes : 1 { false }; // a node made apart was appended somewhere below
    bool m_isArenaRoot : 1 { false };
    uint32_t m_textLength { 0 };
    // A text's content (zero-terminated) or an unknown element's name; empty for known names.
    const char* m_text { "" };
    MarkupNode* m_parent { nullptr };
    MarkupNode* m_firstChild { nullptr }; // owned, with its following siblings
    MarkupNode* m_nextSibling { nullptr }; // owned by the parent
};
