#pragma once

#include "script/ScriptObject.h"

class TeskDocument;

// The Tesk object's "Engines": the engines a script reaches through it, HTTP and TeskFood,
// come from the networking code (net/NetworkEngines.h).
class EnginesObject final : public ScriptObject
{
public:
    explicit EnginesObject(TeskDocument& document)
        : m_document(document)
    { }

    const ScriptClass& scriptClass() const override;
    TeskDocument& document() const { return m_document; }

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;

private:
    TeskDocument& m_document;
};
