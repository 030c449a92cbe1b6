/*
 * Turns markup into a one-line picture of the tree the parser builds, so tests can compare whole
 * trees as strings. treeOf parses the text through a TextBuffer and hands the root to describe,
 * which walks every child recursively and joins them with spaces.
 */
#pragma once

#include "markup/MarkupNode.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <string>
#include <string_view>

// A compact picture of a tree: name(children), texts in quotes, unknown names marked "?".
inline std::string describe(const MarkupNode& node)
{
    if (node.isText())
        return "'" + std::string(node.text()) + "'";
    std::string picture(node.text());
    // For example, an unknown element blink holding the text hi comes out as blink?('hi').
    if (node.tag() == TagId::Undefined)
        picture += "?";
    if (!node.firstChild())
        return picture;
    picture += "(";
    for (const MarkupNode* child = node.firstChild(); child; child = child->nextSibling()) {
        if (child != node.firstChild())
            picture += " ";
        picture += describe(*child);
    }
    return picture + ")";
}

inline std::string treeOf(std::string_view markup)
{
    TextBuffer buffer(markup);
    auto root = parseMarkup(buffer);
    return root ? describe(*root) : "(none)";
}
