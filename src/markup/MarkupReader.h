#pragma once

#include <string_view>

class MarkupHandler;
class TextBuffer;

// Tokenises markup without attributes in one buffer, in place, and calls the handler for
// every start tag, end tag and text. There are no parse errors: a missing ">" or an
// unterminated section ends the text. Comments are cut out (the text around one arrives as
// one piece); a character-data section arrives as it stands, and directly adjacent sections
// arrive joined as one text. The buffer's content is changed.
class MarkupReader
{
public:
    // Always answers true.
    static bool parse(TextBuffer& buffer, MarkupHandler& handler);
    // Calls the handler for the start and end tags that parse would give, in the same order,
    // and for no text; the text is left as it is.
    static void scanTags(std::string_view text, MarkupHandler& handler);
};
