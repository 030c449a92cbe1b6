#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Builds one JSON object on one line. Texts are bytes: valid UTF-8 passes through, control
// characters, quotes and backslashes are escaped, and every byte that is not part of a valid
// UTF-8 sequence is taken as the Latin-1 character of that value (as the tiles draw such
// titles), so nothing is lost and the line is always valid JSON.
class JsonText
{
public:
    JsonText();

    JsonText& add(std::string_view key, std::string_view text);
    JsonText& add(std::string_view key, const char* text) { return add(key, std::string_view(text)); }
    JsonText& addNull(std::string_view key);
    JsonText& add(std::string_view key, bool value);
    JsonText& add(std::string_view key, int64_t value);
    JsonText& add(std::string_view key, int value) { return add(key, int64_t(value)); }
    // With the given number of decimals.
    JsonText& addFixed(std::string_view key, double value, int decimals);
    // A value already in JSON form (an array or an object built elsewhere).
    JsonText& addRaw(std::string_view key, std::string_view json);

    // The object, closed; the builder can no longer be added to.
    const std::string& finish();

    // The JSON string for the bytes, quotes included.
    static std::string quoted(std::string_view bytes);

private:
    void key(std::string_view);

    std::string m_text;
    bool m_first { true };
    bool m_finished { false };
};
