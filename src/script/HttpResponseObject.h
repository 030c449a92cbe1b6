#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "script/ScriptObject.h"

// What HTTPRequest.send got back, as plain properties set once: data (the body as text, up to
// its first zero byte), length (every byte counted) and headers (the raw response head).
//
// For the feed reader it also keeps what a script does not see: the address the body came from,
// the charset the server named, and the whole body when a zero byte cut data short (a UTF-16
// feed is full of them).
class HttpResponseObject final : public ScriptObject
{
public:
    const ScriptClass& scriptClass() const override;

    void setOrigin(std::string address, std::string charset);
    // Keeps the body when data cannot hold all of it.
    void keepBody(std::string_view body);

    const std::string& address() const { return m_address; }
    const std::string& charset() const { return m_charset; }
    // The bytes a reader of data should read: the whole body while data is still that body
    // cut at its first zero byte, else data itself.
    std::string_view bodyFor(std::string_view data) const;

private:
    std::string m_address;
    std::string m_charset;
    std::optional<std::string> m_body;
};
