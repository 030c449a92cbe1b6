#pragma once

#include "script/ScriptObject.h"

class ScriptCall;

// Engines.HTTP: makes HTTPRequest objects.
class HttpObject final : public ScriptObject
{
public:
    const ScriptClass& scriptClass() const override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;

private:
    // newRequest (url): a new request, bound as this object's "HTTPRequest"; its url is the
    // argument, whatever its kind.
    bool newRequest(ScriptCall&);
};
