#pragma once

#include <cstddef>
#include <string>

class TextBuffer;

// Passes decodeText makes at most: text encoded up to seven times over is decoded in full.
constexpr int maxDecodePasses = 8;

// Strips markup and decodes character entities in place: "<![CDATA[", "]]>" and tags ("<"
// followed by a non-blank byte, up to the next ">") are removed; "&gt;", "&lt;", "&amp;",
// "&quot;", "&apos;", the HTML 4 names and numeric entities ("&#65;", "&#x42;") are decoded to
// their UTF-8 bytes, with "&nbsp;" giving a plain blank; any other entity is removed. An "&"
// that does not start a name or number closed by ";" stays. When a pass decoded "&amp;" or
// "&lt;" another pass follows, so doubly encoded text is decoded twice and the tags it forms
// are stripped; at most maxDecodePasses are made. Answers the new length.
size_t decodeText(char* text, size_t length);
void decodeText(std::string& text);
void decodeText(TextBuffer& text);
