#pragma once

#include "script/ScriptObject.h"

// What HTTPRequest.send got back, as plain properties set once: data (the body as text, up to
// its first zero byte), length (every byte counted) and headers (the raw response head).
class HttpResponseObject final : public ScriptObject
{
public:
    const ScriptClass& scriptClass() const override;
};
