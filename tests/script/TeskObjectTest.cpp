/*
 * Tests the script-side Tesk object through ScriptedTesk, which attaches a runtime to a document
 * made without a file and evaluates text in its context. Table-driven suites check the digest and
 * base64 functions and writes to alerting; other tests check how names are reached, refresh jobs,
 * and where trace and alert output goes. ConsoleLines and RecordingDiagnostics stand in for the
 * console, message boxes and diagnostics sink passed in through ScriptServices. Tests that need
 * queued jobs to run give the document a JobPool with one script thread.
 */
#include "ScriptTestSupport.h"
#include "ScriptedTesk.h"

#include "core/JobPool.h"
#include "core/LockedList.h"
#include "core/Process.h"
#include "core/UserMessage.h"
#include "script/DeveloperConsole.h"
#include "script/ScriptDiagnostics.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

struct FunctionCase
{
    const char* name;
    const char* script;
    ScriptValueKind kind;
    const char* text; // the expected text, or for a Boolean "true" / "false"
};

// gtest calls this to print a parameter, so a failing case shows its script instead of the
// struct's raw bytes.
void PrintTo(const FunctionCase& function, std::ostream* out)
{
    *out << function.script;
}

class DigestAndBase64 : public ::testing::TestWithParam<FunctionCase>
{
};

TEST_P(DigestAndBase64, AnswersTextsAndRefusesOtherValues)
{
    const FunctionCase& expected = GetParam();
    ScriptedTesk tesk;
    ScriptValue result = tesk.run(expected.script);
    // ASSERT ends the case on a wrong kind, so the comparison below only runs when the kind is the
    // expected one.
    ASSERT_EQ(result.kind(), expected.kind) << expected.script;
    // For a Boolean case, text holds "true" or "false" and is compared with isTrue rather than
    // with the result's text.
    if (expected.kind == ScriptValueKind::Boolean)
        EXPECT_EQ(result.isTrue(), std::string_view(expected.text) == "true");
    else
        EXPECT_EQ(result.text(), expected.text);
}

// Every wrong argument (a number, an object, a Boolean, no argument, or text with a character
// outside the alphabet) is expected to give Boolean false rather than text. garble, ungarble and
// the Tesk. prefix are only checked to equal the plain global functions. The last lambda names
// each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(Functions, DigestAndBase64,
    ::testing::Values(FunctionCase { "Md5OfText", "md5digest ('abc')", ScriptValueKind::Text,
                          "900150983cd24fb0d6963f7d28e17f72" },
        FunctionCase {
            "Md5OfEmptyText", "md5digest ('')", ScriptValueKind::Text, "d41d8cd98f00b204e9800998ecf8427e" },
        FunctionCase { "Md5OfUtf8Bytes", "md5digest ('\xC3\xA9')", ScriptValueKind::Text,
            "66ddcd97cfdeabb2f6fb8a999b4bc76f" },
        FunctionCase { "Md5OfNumber", "md5digest (12)", ScriptValueKind::Boolean, "false" },
        FunctionCase { "Md5OfNothing", "md5digest ()", ScriptValueKind::Boolean, "false" },
        FunctionCase { "EncodeText", "base64encode ('Man')", ScriptValueKind::Text, "TWFu" },
        FunctionCase { "EncodeOneByte", "base64encode ('M')", ScriptValueKind::Text, "TQ==" },
        FunctionCase { "EncodeEmptyText", "base64encode ('')", ScriptValueKind::Text, "" },
        FunctionCase { "EncodeUtf8Bytes", "base64encode ('\xC3\xA9')", ScriptValueKind::Text, "w6k=" },
        FunctionCase {
            "GarbleIsEncode", "garble ('Man') === base64encode ('Man')", ScriptValueKind::Boolean, "true" },
        FunctionCase { "EncodeNumber", "base64encode (7)", ScriptValueKind::Boolean, "false" },
        FunctionCase { "EncodeObject", "base64encode (Items)", ScriptValueKind::Boolean, "false" },
        FunctionCase { "DecodeText", "base64decode ('TWFu')", ScriptValueKind::Text, "Man" },
        FunctionCase { "DecodeToUtf8Bytes", "base64decode ('w6k=')", ScriptValueKind::Text, "\xC3\xA9" },
        FunctionCase { "UngarbleIsDecode", "ungarble ('TWFu') === base64decode ('TWFu')",
            ScriptValueKind::Boolean, "true" },
        FunctionCase {
            "DecodeOutsideTheAlphabet", "base64decode ('TW Fu')", ScriptValueKind::Boolean, "false" },
        FunctionCase { "DecodeBoolean", "base64decode (true)", ScriptValueKind::Boolean, "false" },
        FunctionCase { "ThroughTheSelfProperty", "Tesk.md5digest ('abc') === md5digest ('abc')",
            ScriptValueKind::Boolean, "true" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TeskObject, ReachesItsMembersThroughItselfAndAsGlobals)
{
    ScriptedTesk tesk;
    // Tesk is a property of itself, and both paths lead to the same Items object.
    EXPECT_TRUE(tesk.isTrue("Tesk.Tesk.Items === Items"));
    EXPECT_TRUE(tesk.isTrue("Tesk === this && Tesk.Tesk === Tesk"));
    EXPECT_TRUE(
        tesk.isTrue("Tesk.Prefs === Prefs && Tesk.Engines === Engines && typeof Engines === 'object'"));
    // requestRefresh is expected to declare exactly one parameter.
    EXPECT_TRUE(tesk.isTrue("typeof Tesk.requestRefresh === 'function' && requestRefresh.length === 1"));
    EXPECT_TRUE(
        tesk.isTrue("typeof Engines.HTTP.newRequest === 'function' && typeof Engines.TeskFood === 'object'"));
    // Name lookup is case-sensitive: lowercase tesk is not defined.
    EXPECT_EQ(tesk.text("typeof tesk"), "undefined");
    // Compared by address: the runtime's Tesk object is the very global object of its context.
    EXPECT_EQ(&tesk.runtime().teskObject(), &tesk.runtime().context().globalObject());
}

struct AlertingCase
{
    const char* name;
    bool before;
    const char* write;
    bool after;
};

void PrintTo(const AlertingCase& c, std::ostream* os)
{
    *os << c.write;
}

class AlertingWrite : public ::testing::TestWithParam<AlertingCase>
{
};

TEST_P(AlertingWrite, OnlyTrueRaisesTheAlert)
{
    const AlertingCase& expected = GetParam();
    ScriptedTesk tesk;
    // The state is set on the document before the script reads it. The first expectation checks
    // the read path; the last two check the write, as seen by the document and by the script.
    tesk.document.setAlerting(expected.before);
    EXPECT_EQ(tesk.isTrue("alerting"), expected.before);
    tesk.run(expected.write);
    EXPECT_EQ(tesk.document.alerting(), expected.after);
    EXPECT_EQ(tesk.isTrue("Tesk.alerting"), expected.after);
}

// Only the Boolean true changes anything: false leaves a raised alert raised, and 1 or the text
// 'true' leave a quiet document quiet.
INSTANTIATE_TEST_SUITE_P(Writes, AlertingWrite,
    ::testing::Values(AlertingCase { "TrueRaises", false, "alerting = true", true },
        AlertingCase { "TrueKeeps", true, "Tesk.alerting = true", true },
        AlertingCase { "FalseDoesNotClear", true, "alerting = false", true },
        AlertingCase { "FalseLeavesQuiet", false, "alerting = false", false },
        AlertingCase { "NumberIgnored", false, "alerting = 1", false },
        AlertingCase { "TextIgnored", false, "alerting = 'true'", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TeskObject, RequestRefreshSetsTheCountdown)
{
    ScriptedTesk tesk;
    // For these arguments the call answers true and leaves the document's countdown at 20.
    EXPECT_TRUE(tesk.isTrue("requestRefresh ('ignored', 5)"));
    EXPECT_EQ(tesk.document.countdown(), 20);
}

// Collects what reaches the developer console.
class ConsoleLines
{
public:
    ConsoleLines()
    {
        // The sink captures this, so a ConsoleLines must outlive every use of its console.
        console.setSink([this](std::string_view text) { lines.emplace_back(text); });
    }
    // Process::developer is process-wide; resetting it here keeps a test that turns developer mode
    // on from changing the tests run after it.
    ~ConsoleLines() { Process::developer = false; }
    // Only console and messages are set; ScriptedTesk adds the test engine through withTestEngine.
    ScriptServices services() { return { .console = &console, .messages = &messages }; }

    DeveloperConsole console;
    std::vector<std::string> lines;
    // The message boxes shown, as "caption: text".
    std::vector<std::string> boxes;
    // Each box is recorded as caption, ": ", text; e.g. caption "TeskScript - alert" with text
    // "shown" gives the entry checked in the developer-mode test.
    const UserMessages messages { [this](std::string_view caption, std::string_view text) {
        boxes.push_back(std::string(caption) + ": " + std::string(text));
    } };
};

TEST(TeskObject, TraceAndAlertAreSilentOutsideDeveloperMode)
{
    ConsoleLines console;
    ScriptedTesk tesk(console.services());
    // Both calls answer false outside developer mode, so the concatenation is "falsefalse", and
    // neither the console nor the boxes receive anything.
    EXPECT_EQ(tesk.text("String (trace ('a')) + alert ('b')"), "falsefalse");
    EXPECT_TRUE(console.lines.empty());
    EXPECT_TRUE(console.boxes.empty());
}

TEST(TeskObject, TraceAndAlertWriteToTheConsoleInDeveloperMode)
{
    ConsoleLines console;
    ConsoleLines otherConsole;
    // Set after both ConsoleLines exist; their destructors reset it when the test ends.
    Process::developer = true;
    ScriptedTesk tesk(console.services());
    ScriptedTesk other(otherConsole.services());
    EXPECT_TRUE(tesk.isTrue("trace ('tr\xC3\xA9')"));
    // Non-text arguments answer false and write nothing, which is why console.lines ends up with
    // only two entries.
    EXPECT_FALSE(tesk.run("trace (42)").isTrue());
    // alert writes its text to the console line list as well as showing a box.
    EXPECT_TRUE(tesk.isTrue("alert ('shown')"));
    EXPECT_FALSE(tesk.run("alert ()").isTrue());
    // Each document reports to its own services, so this trace lands only in otherConsole.
    EXPECT_TRUE(other.isTrue("trace ('elsewhere')"));
    EXPECT_EQ(console.lines, (std::vector<std::string> { "tr\xC3\xA9", "shown" }));
    EXPECT_EQ(otherConsole.lines, (std::vector<std::string> { "elsewhere" }));
    EXPECT_EQ(console.boxes, (std::vector<std::string> { "TeskScript - alert: shown" }));
    EXPECT_TRUE(otherConsole.boxes.empty());
}

TEST(TeskObject, StartingARefreshQueuesOneRefreshJobUnlessAborted)
{
    ScriptedTesk tesk;
    // runtime() attaches the runtime to the document before the first refresh starts.
    tesk.runtime();
    EXPECT_TRUE(tesk.document.startRefresh());
    // The second start still answers true but adds no job while one refresh waits. No pool is
    // given, so the job stays queued.
    EXPECT_TRUE(tesk.document.startRefresh());
    EXPECT_EQ(tesk.runtime().jobs().count(), 1u);
    EXPECT_EQ(tesk.runtime().jobs().at(0)->type(), ScriptJobType::Refresh);
    // After the context is aborted, a new start adds a job next to the waiting one, giving a count
    // of 2.
    tesk.runtime().context().abort();
    tesk.document.startRefresh();
    EXPECT_EQ(tesk.runtime().jobs().count(), 2u);
}

TEST(TeskObject, AQueuedRefreshRunsAndItsResultReachesTheDocument)
{
    // A pool made with no threads and then given one script thread, so queued jobs run away from
    // the test's thread.
    JobPool pool(0);
    pool.addThread(JobKind::Script);
    ScriptedTesk tesk(pool);
    // onRefresh increments runs, so after exactly one refresh runs equals 1 and the handler
    // answers true.
    tesk.run("var runs = 0; function onRefresh () { return ++runs > 0; }");
    tesk.document.startRefresh();
    EXPECT_TRUE(eventually([&] { return tesk.runtime().jobs().count() == 0; }));
    EXPECT_EQ(tesk.integer("runs"), 1);
    // The handler's true result reaches the document as fresh state and a non-zero lastRefresh.
    EXPECT_TRUE(tesk.document.isFresh());
    EXPECT_NE(tesk.document.lastRefresh(), 0u);
}

}

namespace {

// Records what the script host reports to the diagnostics sink a Tesk's runtime is given.
class RecordingDiagnostics : public ScriptDiagnostics
{
public:
    // Only the diagnostics member is set; the other services keep their defaults.
    ScriptServices services() { return { .diagnostics = this }; }

    void scriptFailed(ScriptContext&, std::string_view message, int line, int column) override
    {
        std::lock_guard lock(m_mutex);
        failures.push_back({ std::string(message), line, column });
    }
    void scriptMessage(ScriptContext&, Message message, std::string_view text) override
    {
        std::lock_guard lock(m_mutex);
        // Any Message other than Trace is recorded with the "alert: " prefix.
        messages.push_back((message == Message::Trace ? "trace: " : "alert: ") + std::string(text));
    }
    void jobDone(ScriptJob& job, const ScriptValue& value) override
    {
        std::lock_guard lock(m_mutex);
        // Only the job type and the result's kind are kept, not the value itself.
        jobs.push_back({ job.type(), value.kind() });
    }

    struct Failure
    {
        std::string message;
        int line;
        int column;
    };
    std::vector<Failure> failures;
    std::vector<std::string> messages;
    std::vector<std::pair<ScriptJobType, ScriptValueKind>> jobs;

    // Job ends come on worker threads.
    std::vector<std::pair<ScriptJobType, ScriptValueKind>> jobsSoFar()
    {
        // Returns a copy taken under the lock, so the caller can compare it while jobDone may
        // still append.
        std::lock_guard lock(m_mutex);
        return jobs;
    }

private:
    std::mutex m_mutex;
};

TEST(ScriptDiagnosticsHook, CompileErrorsAndUncaughtExceptionsReachTheSinkWithTheirLine)
{
    RecordingDiagnostics diagnostics;
    ScriptedTesk tesk(diagnostics.services());
    tesk.run("var a = 1;\nvar = 2;\nvar c = 3;");
    tesk.run("var b = 2;\n\nthrow new Error ('gone wrong');");
    // An exception caught inside the script reaches no sink, so the count stays at 2.
    tesk.run("var caught = false; try { throw 1; } catch (e) { caught = true; }");
    ASSERT_EQ(diagnostics.failures.size(), 2u);
    EXPECT_EQ(diagnostics.failures[0].line, 2);
    EXPECT_NE(diagnostics.failures[0].message.find("SyntaxError"), std::string::npos);
    EXPECT_EQ(diagnostics.failures[1].line, 3);
    EXPECT_GT(diagnostics.failures[1].column, 0);
    EXPECT_NE(diagnostics.failures[1].message.find("gone wrong"), std::string::npos);
}

TEST(ScriptDiagnosticsHook, TraceAndAlertGoToTheSinkEvenOutsideDeveloperMode)
{
    RecordingDiagnostics diagnostics;
    ScriptedTesk tesk(diagnostics.services());
    // Both calls answer true although developer mode is off, and the sink gets each one with its
    // kind as prefix.
    EXPECT_TRUE(tesk.isTrue("trace ('t') && alert ('a')"));
    // A non-text trace answers false and adds no message, so the list holds two entries.
    EXPECT_FALSE(tesk.run("trace (1)").isTrue());
    EXPECT_EQ(diagnostics.messages, (std::vector<std::string> { "trace: t", "alert: a" }));
}

TEST(ScriptDiagnosticsHook, EveryJobEndIsReported)
{
    RecordingDiagnostics diagnostics;
    JobPool pool(0);
    pool.addThread(JobKind::Script);
    ScriptedTesk tesk(pool, diagnostics.services());
    tesk.run("function onRefresh () { return true; }");
    tesk.document.startRefresh();
    EXPECT_TRUE(eventually([&] { return tesk.runtime().jobs().count() == 0; }));
    // Polled on its own: an empty queue is not taken as proof that jobDone has already been called
    // on the pool's thread.
    EXPECT_TRUE(eventually([&] { return diagnostics.jobsSoFar().size() == 1; }));
    // Exactly one report: a Refresh job whose onRefresh answered true, hence a Boolean result.
    EXPECT_EQ(diagnostics.jobsSoFar(),
        (std::vector { std::make_pair(ScriptJobType::Refresh, ScriptValueKind::Boolean) }));
}

}
