/*
 * Tests ScriptContext through TestContext. It checks how engine results become ScriptValue kinds,
 * that globals persist within a context and stay apart between contexts, and that scripts run on
 * the context's own engine thread. It also covers aborting running and idle scripts, the yielding
 * of long scripts, failure without a crash on runaway allocation or recursion, and when host
 * objects are finalized: by collection, by unrooting, and by destroying the context. Host-object
 * tests compare CountedObject::s_alive with its value at the start of the test, so objects left by
 * other tests do not matter.
 */
#include "ScriptTestSupport.h"

#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// The expected kind and integer value of an evaluation. bytes is the expected text, or null to
// skip the text check.
struct EvaluationCase
{
    const char* name;
    const char* text;
    ScriptValueKind kind;
    int32_t value;
    const char* bytes;
};

void PrintTo(const EvaluationCase& evaluation, std::ostream* out)
{
    *out << evaluation.text;
}

class EvaluationResult : public ::testing::TestWithParam<EvaluationCase>
{
};

TEST_P(EvaluationResult, ConvertsTheEngineValue)
{
    const EvaluationCase& expected = GetParam();
    TestContext tesk;
    ScriptValue result = tesk.evaluate(expected.text);
    EXPECT_EQ(result.kind(), expected.kind) << expected.text;
    EXPECT_EQ(result.value(), expected.value) << expected.text;
    if (expected.bytes) {
        EXPECT_EQ(result.text(), expected.bytes) << expected.text;
    }
}

// Whole numbers in int32 range become Integer, even when the engine computed a double such as
// Math.floor (2.5). 1.5, 2147483648 (one past INT32_MAX), null, plain objects, syntax errors,
// throws and unknown names all give None with value 0. The UTF-8 text has length 5 because each of
// its source bytes is one character.
INSTANTIATE_TEST_SUITE_P(Values, EvaluationResult,
    ::testing::Values(EvaluationCase { "True", "true", ScriptValueKind::Boolean, 1, nullptr },
        EvaluationCase { "Comparison", "1 > 2", ScriptValueKind::Boolean, 0, nullptr },
        EvaluationCase { "Empty", "", ScriptValueKind::Undefined, 0, nullptr },
        EvaluationCase {
            "FunctionWithoutResult", "function f () {} f ();", ScriptValueKind::Undefined, 0, nullptr },
        EvaluationCase { "Product", "6 * 7", ScriptValueKind::Integer, 42, nullptr },
        EvaluationCase { "SmallestInteger", "-2147483648", ScriptValueKind::Integer, INT32_MIN, nullptr },
        EvaluationCase { "WholeDouble", "Math.floor (2.5)", ScriptValueKind::Integer, 2, nullptr },
        EvaluationCase { "Fraction", "1.5", ScriptValueKind::None, 0, nullptr },
        EvaluationCase { "BeyondInteger", "2147483648", ScriptValueKind::None, 0, nullptr },
        EvaluationCase { "Null", "null", ScriptValueKind::None, 0, nullptr },
        EvaluationCase { "PlainObject", "({ a: 1 })", ScriptValueKind::None, 0, nullptr },
        EvaluationCase { "Function", "(function () {})", ScriptValueKind::Function, 0, nullptr },
        EvaluationCase { "Text", "'abc' + 1", ScriptValueKind::Text, 0, "abc1" },
        // Characters beyond one byte keep their low byte.
        EvaluationCase {
            "WideCharacters", "String.fromCharCode (0x141, 0x42)", ScriptValueKind::Text, 0, "\x41\x42" },
        // Source bytes become one character each, so UTF-8 comes back unchanged.
        EvaluationCase { "Utf8Bytes", "'caf\xC3\xA9'", ScriptValueKind::Text, 0, "caf\xC3\xA9" },
        EvaluationCase { "Utf8Length", "'caf\xC3\xA9'.length", ScriptValueKind::Integer, 5, nullptr },
        EvaluationCase { "SyntaxError", "function (", ScriptValueKind::None, 0, nullptr },
        EvaluationCase { "Throw", "throw 'oops'", ScriptValueKind::None, 0, nullptr },
        EvaluationCase { "UnknownName", "undefinedName + 1", ScriptValueKind::None, 0, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

// count lives on between calls, so bump returns 2, then 3.
TEST(ScriptContext, KeepsGlobalsBetweenEvaluations)
{
    TestContext tesk;
    EXPECT_EQ(tesk.evaluate("var count = 1; function bump () { return ++count; }").kind(),
        ScriptValueKind::Undefined);
    EXPECT_EQ(tesk.evaluate("bump ()").value(), 2);
    EXPECT_EQ(tesk.evaluate("bump ()").value(), 3);
}

TEST(ScriptContext, TeskContextsAreSeparate)
{
    TestContext first;
    TestContext second;
    first.evaluate("var mine = 'first';");
    EXPECT_EQ(second.evaluate("typeof mine").text(), "undefined");
    EXPECT_EQ(first.evaluate("mine").text(), "first");
}

// where() records the thread it runs on. Whether it is evaluated from the test thread or from
// another thread, it must run on the engine thread, never on the caller's.
TEST(ScriptContext, RunsEveryScriptOnItsOwnEngineThread)
{
    TestContext tesk;
    std::thread::id engineThread;
    tesk.global().functions["where"] = [&](ScriptCall& call) {
        engineThread = std::this_thread::get_id();
        call.setResult(ScriptValue::boolean(call.context().isEngineThread()));
        return true;
    };
    EXPECT_TRUE(tesk.evaluate("where ()").isTrue());
    EXPECT_NE(engineThread, std::this_thread::get_id());
    std::thread other([&] { EXPECT_TRUE(tesk.evaluate("where ()").isTrue()); });
    other.join();
}

// Runs the text on a thread of its own; the test then aborts it.
class BackgroundEvaluation
{
public:
    // The thread starts inside the constructor. m_thread is declared last, so m_done and m_result
    // are already built when the lambda first touches them.
    BackgroundEvaluation(ScriptContext& context, std::string text)
        : m_thread([this, &context, text = std::move(text)] {
            m_result = context.evaluate(text);
            m_done = true;
        })
    { }
    ~BackgroundEvaluation() { m_thread.join(); }

    bool isDone() const { return m_done; }
    ScriptValue result()
    {
        m_thread.join();
        return m_result;
    }

private:
    std::atomic<bool> m_done { false };
    ScriptValue m_result;
    std::thread m_thread;
};

// started() signals that the loop has been entered, and the 50 ms sleep lets it spin before abort.
// The result is None and the catch never sets caught, so the abort cannot be caught by the script.
TEST(ScriptContext, AbortStopsALoopingScriptUncatchablyAndTheContextWorksAfterwards)
{
    TestContext tesk;
    std::atomic<bool> looping { false };
    tesk.global().functions["started"] = [&](ScriptCall&) {
        looping = true;
        return true;
    };
    tesk.evaluate("var caught = false;");
    std::thread evaluation([&] {
        ScriptValue result
            = tesk.evaluate("started (); try { while (true) {} } catch (e) { caught = true; } 5");
        EXPECT_EQ(result.kind(), ScriptValueKind::None);
    });
    ASSERT_TRUE(eventually([&] { return looping.load(); }));
    std::this_thread::sleep_for(50ms);
    tesk.context().abort();
    evaluation.join();

    // The aborted flag stays set after the evaluation fails. The next evaluate clears it, as the
    // following checks show.
    EXPECT_TRUE(tesk.context().isAborted());
    EXPECT_FALSE(tesk.evaluate("caught").isTrue());
    EXPECT_FALSE(tesk.context().isAborted());
    EXPECT_EQ(tesk.evaluate("1 + 1").value(), 2);
}

// An abort while nothing runs only sets the flag. The next evaluation clears it first and runs all
// 100000 iterations.
TEST(ScriptContext, AbortWhileIdleStaysUntilTheNextEvaluationStarts)
{
    TestContext tesk;
    EXPECT_EQ(tesk.evaluate("1").value(), 1);
    tesk.context().abort();
    EXPECT_TRUE(tesk.context().isAborted());
    EXPECT_EQ(tesk.evaluate("for (var i = 0; i < 100000; ++i) {} i").value(), 100000);
    EXPECT_FALSE(tesk.context().isAborted());
}

// The script spins for 600 ms. Each throttle pause is counted by yields(), and at least 5 must
// happen.
TEST(ScriptContext, ALongScriptYieldsTheProcessor)
{
    TestContext tesk;
    auto started = std::chrono::steady_clock::now();
    ScriptValue spins = tesk.evaluate("var n = 0, t = Date.now (); while (Date.now () - t < 600) ++n; n");
    auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(spins.kind(), ScriptValueKind::Integer);
    // With the throttle, the script sleeps 10 ms in every period it runs without pause.
    EXPECT_GE(tesk.context().yields(), 5u);
    EXPECT_GE(elapsed, 600ms);
}

// The runaway context's two endless hoarding loops, of objects and of long strings, must fail with
// None. The neighbour's list stays intact, and once the references are dropped and memory is
// collected, the runaway context can allocate 10000 more items.
TEST(ScriptContext, AScriptThatAllocatesWithoutEndFailsAloneAndTheContextRecovers)
{
    TestContext runaway;
    TestContext neighbour;
    neighbour.evaluate("var list = []; for (var i = 0; i < 1000; ++i) list.push ('item ' + i);");
    EXPECT_EQ(
        runaway.evaluate("var hoard = []; for (var i = 0; ; ++i) hoard.push ({ n: i, s: 'x' + i });").kind(),
        ScriptValueKind::None);
    EXPECT_EQ(
        runaway.evaluate("var strings = []; for (var i = 0; ; ++i) strings.push ('y'.repeat (5000) + i);")
            .kind(),
        ScriptValueKind::None);
    EXPECT_EQ(neighbour.evaluate("list.length").value(), 1000);
    EXPECT_EQ(runaway.evaluate("hoard = null; strings = null; 7").value(), 7);
    runaway.context().collectGarbage(GarbageCollection::Forced);
    EXPECT_EQ(runaway.evaluate("var again = []; for (var i = 0; i < 10000; ++i) again.push (i); again.length")
                  .value(),
        10000);
}

// The recursion fails as None rather than crashing the process, and the context still evaluates
// afterwards.
TEST(ScriptContext, EndlessRecursionFailsWithoutCrashing)
{
    TestContext tesk;
    EXPECT_EQ(tesk.evaluate("function down (n) { return down (n + 1) + 1; } down (0)").kind(),
        ScriptValueKind::None);
    EXPECT_EQ(tesk.evaluate("2").value(), 2);
}

// makeOrphan binds a CountedObject as the global "orphan" and hands it to the engine by releasing
// it. Deleting the global leaves kept as the only reference, so a forced collection must keep the
// object. The empty send is relied on to follow the collection before the count is read.
TEST(ScriptContext, CollectingGarbageFinalizesUnreachableHostObjects)
{
    int before = CountedObject::s_alive;
    TestContext tesk;
    CountedObject* orphan = nullptr;
    tesk.global().functions["makeOrphan"] = [&](ScriptCall& call) {
        auto object = std::make_unique<CountedObject>();
        if (!object->bind(call.context(), "orphan", call.context().global()))
            return false;
        orphan = object.release();
        call.setResult(ScriptValue::fromObject(orphan));
        return true;
    };
    EXPECT_EQ(tesk.evaluate("var kept = makeOrphan (); delete orphan; typeof kept").text(), "object");
    EXPECT_EQ(CountedObject::s_alive, before + 1);
    tesk.context().collectGarbage(GarbageCollection::Forced);
    tesk.context().send([](JSContext*) {});
    EXPECT_EQ(CountedObject::s_alive, before + 1);

    // Once kept is cleared, even a Normal collection finalizes the object.
    tesk.evaluate("kept = null;");
    tesk.context().collectGarbage(GarbageCollection::Normal);
    tesk.context().send([](JSContext*) {});
    EXPECT_EQ(CountedObject::s_alive, before);
}

// While the context is aborted, a Normal collection leaves the unreachable object alive; a Forced
// one still frees it.
TEST(ScriptContext, NormalCollectionIsSkippedWhileAborted)
{
    int before = CountedObject::s_alive;
    TestContext tesk;
    tesk.global().functions["makeOrphan"] = [&](ScriptCall& call) {
        auto object = std::make_unique<CountedObject>();
        if (!object->bind(call.context(), "orphan", call.context().global()))
            return false;
        object.release();
        return true;
    };
    tesk.evaluate("makeOrphan (); delete orphan;");
    tesk.context().abort();
    tesk.context().collectGarbage(GarbageCollection::Normal);
    tesk.context().send([](JSContext*) {});
    EXPECT_EQ(CountedObject::s_alive, before + 1);
    tesk.context().collectGarbage(GarbageCollection::Forced);
    tesk.context().send([](JSContext*) {});
    EXPECT_EQ(CountedObject::s_alive, before);
}

// A rooted object survives a forced collection with no script reference left. Unrooting is done
// inside send, so it runs in the engine's callback.
TEST(ScriptContext, RootedObjectsSurviveCollectionUntilUnrooted)
{
    int before = CountedObject::s_alive;
    TestContext tesk;
    CountedObject* held = nullptr;
    tesk.global().functions["makeHeld"] = [&](ScriptCall& call) {
        auto object = std::make_unique<CountedObject>();
        if (!object->bind(call.context(), "held", call.context().global()))
            return false;
        held = object.release();
        held->setRooted(call.context(), true);
        return true;
    };
    tesk.evaluate("makeHeld (); delete held;");
    tesk.context().collectGarbage(GarbageCollection::Forced);
    tesk.context().send([](JSContext*) {});
    EXPECT_EQ(CountedObject::s_alive, before + 1);
    tesk.context().send([&](JSContext*) { held->setRooted(tesk.context(), false); });
    tesk.context().collectGarbage(GarbageCollection::Forced);
    tesk.context().send([](JSContext*) {});
    EXPECT_EQ(CountedObject::s_alive, before);
}

// Two objects are alive before the context goes, one of them rooted. Destroying the context must
// free both, rooted or not.
TEST(ScriptContext, DestroyingTheContextFreesEveryHostObject)
{
    int before = CountedObject::s_alive;
    {
        TestContext tesk;
        tesk.evaluate("member; member;");
        tesk.global().functions["makeHeld"] = [&](ScriptCall& call) {
            auto object = std::make_unique<CountedObject>();
            if (!object->bind(call.context(), "held", call.context().global()))
                return false;
            object.release()->setRooted(call.context(), true);
            return true;
        };
        tesk.evaluate("makeHeld ();");
        EXPECT_EQ(CountedObject::s_alive, before + 2);
    }
    EXPECT_EQ(CountedObject::s_alive, before);
}

// Resets the context while a worker thread is stuck in an endless loop inside jobStarted/jobEnded.
// Destruction must stop the loop, so the worker joins and evaluate returns None. result starts as
// integer 1, so a None proves evaluate really returned a failure.
TEST(ScriptContext, DestroyingTheContextStopsItsRunningScript)
{
    auto tesk = std::make_unique<TestContext>();
    std::atomic<bool> looping { false };
    tesk->global().functions["started"] = [&](ScriptCall&) {
        looping = true;
        return true;
    };
    ScriptValue result = ScriptValue::integer(1);
    ScriptContext* context = &tesk->context();
    std::thread worker([&] {
        context->jobStarted();
        result = context->evaluate("started (); while (true) {}");
        context->jobEnded();
    });
    ASSERT_TRUE(eventually([&] { return looping.load(); }));
    tesk->m_context.reset();
    worker.join();
    EXPECT_EQ(result.kind(), ScriptValueKind::None);
}

// Aborting and collecting a context that never evaluated anything must not create its engine
// context.
TEST(ScriptContext, AContextNeverUsedMakesNoEngineState)
{
    TestContext tesk;
    tesk.context().abort();
    tesk.context().collectGarbage(GarbageCollection::Forced);
    EXPECT_EQ(tesk.context().engineContext(), nullptr);
}

}
