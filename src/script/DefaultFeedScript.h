#pragma once

#include "script/NativeScript.h"

class TeskDocument;

// The default script of a Tesk file without a script of its own, run natively. Its Load job
// defines onRefresh (the value is undefined); each "onRefresh ();" does what the script does:
// without a content source it answers false; otherwise it fetches the content source with the
// HTTP client (the referer as a "Referer:" header line, no cache, cut by the context's abort
// flag) and answers false without a body, else reads the body with the TeskFood reader, as
// TeskFood.process reads a response, and answers true. An abort stops it where it would stop
// the script: at the host calls (the request, the reading, also during the reading), with no
// value.
class DefaultFeedScript final : public NativeScript
{
public:
    explicit DefaultFeedScript(TeskDocument&);

    std::string_view text() const override;
    std::optional<ScriptValue> evaluate(std::string_view job, const std::atomic<bool>& aborted) override;

private:
    ScriptValue refresh(const std::atomic<bool>& aborted);

    TeskDocument& m_document;
};
