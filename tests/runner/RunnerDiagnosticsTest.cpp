#include "runner/RunnerDiagnostics.h"

#include "docs/TeskDocument.h"
#include "script/ScriptJob.h"
#include "script/ScriptValue.h"
#include "script/TeskScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string readAll(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    return text;
}

// With two script workers, the Load job's worker may still be telling its listener when the
// Refresh job it started has failed and ended. The report must still tell them apart.
TEST(RunnerDiagnostics, AJobThatEndsBeforeTheOneBeforeItIsDoneIsStillToldAsItself)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(errors);
    RunnerDiagnostics diagnostics(errors.get());
    TeskDocument document("broken.tesk");
    const std::string script = "function onRefresh () { return nothing.here; }";
    RunnerTesk tesk(document, ScriptLines("broken.tesk", script, script, true));
    diagnostics.add(tesk);
    ScriptContext& context = TeskScriptRuntime::attachTo(document).context();
    ScriptJob load(nullptr, &context, "", ScriptJobType::Load);
    ScriptJob refresh(nullptr, &context, ScriptJob::refreshText, ScriptJobType::Refresh);

    // The Load job has ended; its worker is still with the listener when the Refresh job runs.
    diagnostics.jobEnded(load, ScriptValue::undefined());
    diagnostics.scriptFailed(context, "ReferenceError: nothing is not defined", 1, 0);
    diagnostics.jobEnded(refresh, ScriptValue::none());
    diagnostics.jobDone(refresh, ScriptValue::none());

    // The runner does not read the document before the Load job's listener is done with it.
    EXPECT_FALSE(diagnostics.waitForOutcomes(tesk, 2, RunnerDiagnostics::Clock::now()));
    diagnostics.jobDone(load, ScriptValue::undefined());
    EXPECT_TRUE(diagnostics.waitForOutcomes(tesk, 2, RunnerDiagnostics::Clock::now()));

    const std::vector<JobOutcome> outcomes = diagnostics.outcomes(tesk);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].json(), "{\"job\":\"Load\",\"kind\":\"Undefined\",\"value\":null}");
    EXPECT_EQ(outcomes[1].json(), "{\"job\":\"Refresh\",\"kind\":\"None\",\"value\":null}");
    const std::string told = readAll(errors.get());
    EXPECT_NE(told.find("error in the Refresh job: ReferenceError"), std::string::npos) << told;
    EXPECT_EQ(told.find("Load job"), std::string::npos) << told;
    diagnostics.forgetAll();
}

}
