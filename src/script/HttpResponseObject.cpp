/*
 * Keeps what the feed reader needs beyond a script's view: setOrigin stores address and charset,
 * keepBody stores the whole body only when a zero byte cuts data short, and bodyFor hands that
 * stored body back while data still matches it.
 */
#include "script/HttpResponseObject.h"

#include "script/ScriptClass.h"

const ScriptClass& HttpResponseObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("HTTPResponse");
    return engineClass;
}

void HttpResponseObject::setOrigin(std::string address, std::string charset)
{
    m_address = std::move(address);
    m_charset = std::move(charset);
}

void HttpResponseObject::keepBody(std::string_view body)
{
    // A zero that is the last byte costs data nothing but itself: "ab\0" gives zero 2 and 3 < 3
    // fails, so nothing is kept, while "ab\0cd" is kept.
    const size_t zero = body.find('\0');
    if (zero != std::string_view::npos && zero + 1 < body.size())
        m_body = std::string(body);
    else
        m_body.reset();
}

std::string_view HttpResponseObject::bodyFor(std::string_view data) const
{
    if (m_body && std::string_view(*m_body).substr(0, m_body->find('\0')) == data)
        return *m_body;
    return data;
}
