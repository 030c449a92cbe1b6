/*
 * Checks that a scripted context reports failures and trace messages only to the ScriptDiagnostics
 * in its ScriptServices, and that a job's end reaches its diagnostics and its listener in a fixed
 * order. RecordingDiagnostics stores each report with the address of the context that sent it,
 * behind a mutex, and reports() hands back a copy of the list. EndOrder implements both
 * ScriptDiagnostics and ScriptJobListener and appends one tag per callback, so the order of calls
 * can be compared as a list of words.
 */
#include "script/ScriptDiagnostics.h"

#include "ScriptedTesk.h"
#include "script/ScriptJob.h"
#include "script/ScriptJobListener.h"
#include "script/ScriptValue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records what reaches it, with the context that reported it.
class RecordingDiagnostics final : public ScriptDiagnostics
{
public:
    using Report = std::pair<const ScriptContext*, std::string>;

    // The two int arguments are ignored, so a failure is recorded by its context and message
    // alone, in the same form as a trace message.
    void scriptFailed(ScriptContext& context, std::string_view message, int, int) override
    {
        record(context, message);
    }
    void scriptMessage(ScriptContext& context, Message, std::string_view text) override
    {
        record(context, text);
    }
    void jobDone(ScriptJob&, const ScriptValue&) override { }

    std::vector<Report> reports() const
    {
        // Taking the same lock as record means the copy returned here never holds a half-appended
        // entry.
        std::lock_guard guard(m_mutex);
        return m_reports;
    }

private:
    void record(const ScriptContext& context, std::string_view text)
    {
        std::lock_guard guard(m_mutex);
        // The string_view does not own its characters, so the text is copied into a std::string
        // that outlives the call.
        m_reports.emplace_back(&context, std::string(text));
    }

    mutable std::mutex m_mutex;
    std::vector<Report> m_reports;
};

TEST(ScriptDiagnostics, EachContextReportsToTheDiagnosticsItWasGivenAndNoOther)
{
    RecordingDiagnostics first;
    RecordingDiagnostics second;
    ScriptedTesk one(ScriptServices { .diagnostics = &first });
    ScriptedTesk two(ScriptServices { .diagnostics = &second });
    // silent gets no diagnostics at all, so its failure and trace must reach neither recorder; the
    // size and equality checks below prove that.
    ScriptedTesk silent;

    one.run("throw new Error ('one failed')");
    EXPECT_TRUE(two.isTrue("trace ('two speaks')"));
    silent.run("throw new Error ('nobody hears this')");
    EXPECT_FALSE(silent.run("trace ('nor this')").isTrue());

    const std::vector<RecordingDiagnostics::Report> firstReports = first.reports();
    ASSERT_EQ(firstReports.size(), 1u);
    // The stored pointer must be one's own runtime context, which ties the report to the context
    // that failed.
    EXPECT_EQ(firstReports[0].first, &one.runtime().context());
    // Only a substring is checked, since the failure text may carry more than the thrown message;
    // the streamed string shows the whole text when the check fails.
    EXPECT_NE(firstReports[0].second.find("one failed"), std::string::npos) << firstReports[0].second;
    EXPECT_EQ(second.reports(),
        (std::vector<RecordingDiagnostics::Report> { { &two.runtime().context(), "two speaks" } }));
}

// Hears a job's end as its diagnostics and as its listener, in order.
class EndOrder final : public ScriptDiagnostics, public ScriptJobListener
{
public:
    void scriptFailed(ScriptContext&, std::string_view, int, int) override { }
    void scriptMessage(ScriptContext&, Message, std::string_view) override { }
    void jobEnded(ScriptJob&, const ScriptValue&) override { heard.push_back("ended"); }
    void onScriptJobDone(ScriptJob&, const ScriptValue&) override { heard.push_back("listener"); }
    void jobDone(ScriptJob&, const ScriptValue&) override { heard.push_back("done"); }
    void dropWaitingJobs() override { }

    std::vector<std::string> heard;
};

TEST(ScriptDiagnostics, AJobsEndReachesTheDiagnosticsBeforeItsListenerStartsAnotherAndAgainAfter)
{
    EndOrder order;
    ScriptedTesk tesk(ScriptServices { .diagnostics = &order });
    (new ScriptJob(&order, &tesk.runtime().context(), "1", ScriptJobType::Load))->run();
    // jobEnded must come before the listener hears, and jobDone after it.
    EXPECT_EQ(order.heard, (std::vector<std::string> { "ended", "listener", "done" }));
}
}
