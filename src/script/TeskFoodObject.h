#pragma once

#include "script/ScriptObject.h"

class ScriptCall;
class TeskDocument;

// Engines.TeskFood: process (response or text) reads a TeskFood, RSS or Atom document into the
// items of the script's Tesk (see TeskFoodReader).
class TeskFoodObject final : public ScriptObject
{
public:
    // document: the Tesk whose items a processed document fills; may be null (nothing is read).
    explicit TeskFoodObject(TeskDocument* document);

    const ScriptClass& scriptClass() const override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;

private:
    bool process(ScriptCall&);

    TeskDocument* m_document;
};
