/*
 * Checks how host functions and host properties, supplied through TestContext's global, behave
 * when seen from scripts: failures, out-of-memory, abort, conversion of arguments and results, and
 * the identity of functions and members. Host code set up in the C++ test is called by the
 * evaluated script, and the test reads back globals with further evaluate calls on the same
 * context, so each evaluation sees what the earlier one left. The last test goes the other way:
 * inside send, C++ reads, writes and calls members of the script object.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <new>

namespace {

TEST(ScriptObject, AFailingHostFunctionStopsTheScriptEvenInsideTry)
{
    TestContext tesk;
    // Returning false from a host function ends the whole evaluation, not just that call.
    tesk.global().functions["fail"] = [](ScriptCall&) { return false; };
    EXPECT_EQ(
        tesk.evaluate(
                "var reached = 0; try { fail (); reached = 1; } catch (e) { reached = 2; } reached = 3;")
            .kind(),
        ScriptValueKind::None);
    // The var statement ran before fail, so reached is 0: neither the rest of try, nor catch, nor
    // the code after it ran.
    EXPECT_EQ(tesk.evaluate("reached").value(), 0);
}

TEST(ScriptObject, AHostFunctionThatRunsOutOfMemoryFailsThatCallAndTheContextGoesOn)
{
    TestContext tesk;
    bool exhausted = true;
    tesk.global().functions["copy"] = [&](ScriptCall& call) {
        // std::bad_alloc thrown from a host function ends the evaluation without reaching catch,
        // yet the same context evaluates again afterwards.
        if (exhausted)
            throw std::bad_alloc();
        call.setResult(ScriptValue::integer(7));
        return true;
    };
    EXPECT_EQ(tesk.evaluate("var reached = 0; try { copy (); reached = 1; } catch (e) { reached = 2; }").kind(),
        ScriptValueKind::None);
    EXPECT_EQ(tesk.evaluate("reached").value(), 0);
    exhausted = false;
    EXPECT_EQ(tesk.evaluate("copy ()").value(), 7);
}

TEST(ScriptObject, AHostFunctionCalledAfterAbortFailsAtOnce)
{
    TestContext tesk;
    int calls = 0;
    tesk.global().functions["work"] = [&](ScriptCall& call) {
        ++calls;
        // The call itself returns true, so n = 1 runs; the second work call then fails before
        // entering the lambda, giving one call and n equal to 1.
        call.context().abort();
        return true;
    };
    EXPECT_EQ(tesk.evaluate("var n = 0; work (); n = 1; work (); n = 2;").kind(), ScriptValueKind::None);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tesk.evaluate("n").value(), 1);
}

TEST(ScriptObject, AResultThatCannotConvertStopsTheScript)
{
    TestContext tesk;
    tesk.global().functions["broken"] = [](ScriptCall& call) {
        // A result of kind Function cannot be handed back to the script, so the evaluation stops
        // and after stays false.
        call.setResult(ScriptValue::function());
        return true;
    };
    EXPECT_EQ(tesk.evaluate("var after = false; broken (); after = true;").kind(), ScriptValueKind::None);
    EXPECT_FALSE(tesk.evaluate("after").isTrue());
}

TEST(ScriptObject, HostFunctionsReceiveConvertedArguments)
{
    TestContext tesk;
    std::vector<ScriptValue> seen;
    tesk.global().functions["take"] = [&](ScriptCall& call) {
        for (size_t i = 0; i < call.count(); ++i)
            seen.push_back(call.argument(i));
        call.setResult(ScriptValue::fromText("done"));
        return true;
    };
    EXPECT_EQ(
        tesk.evaluate("take ('t\\xe9xt', 7, 2.5, true, undefined, null, {}, function () {}, member)").text(),
        "done");
    // Of nine arguments, 2.5, null and {} arrive as None, undefined keeps its own kind, and member
    // arrives as the same object the host holds.
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0].text(), "t\xe9xt");
    EXPECT_EQ(seen[1].value(), 7);
    EXPECT_EQ(seen[2].kind(), ScriptValueKind::None);
    EXPECT_TRUE(seen[3].isTrue());
    EXPECT_EQ(seen[4].kind(), ScriptValueKind::Undefined);
    EXPECT_EQ(seen[5].kind(), ScriptValueKind::None);
    EXPECT_EQ(seen[6].kind(), ScriptValueKind::None);
    EXPECT_EQ(seen[7].kind(), ScriptValueKind::Function);
    EXPECT_EQ(seen[8].object(), tesk.global().member);
}

TEST(ScriptObject, HostFunctionsAreDefinedOnceAndKeepWorkingWhenDetached)
{
    TestContext tesk;
    int calls = 0;
    tesk.global().functions["once"] = [&](ScriptCall& call) {
        call.setResult(ScriptValue::integer(++calls));
        return true;
    };
    // once === once shows that each lookup yields the same function object, and length 1 makes the
    // expression's value 1.
    EXPECT_EQ(tesk.evaluate("once === once && once.length").value(), 1);
    // kept still calls the host function after delete, and the next evaluation finds once again
    // with the same counter, so it returns 2.
    EXPECT_EQ(tesk.evaluate("var kept = once; delete once; kept ()").value(), 1);
    EXPECT_EQ(tesk.evaluate("once ()").value(), 2);
}

TEST(ScriptObject, HostPropertiesAnswerThroughTheHostAndNamesAreCaseSensitive)
{
    TestContext tesk;
    tesk.global().properties["level"] = ScriptValue::integer(3);
    EXPECT_EQ(tesk.evaluate("level").value(), 3);
    EXPECT_EQ(tesk.evaluate("typeof Level").text(), "undefined");
    // Changing the host value changes what the script reads, so reads go through the host each
    // time rather than through a stored copy.
    tesk.global().properties["level"] = ScriptValue::integer(4);
    EXPECT_EQ(tesk.evaluate("level").value(), 4);
    // The test's setter takes only values of the property's kind.
    EXPECT_EQ(tesk.evaluate("level = 9; level").value(), 9);
    // The text is refused by the setter, so level stays 9, and the host's own value is 9 as well.
    EXPECT_EQ(tesk.evaluate("level = 'nine'; level").value(), 9);
    EXPECT_EQ(tesk.global().properties["level"].value(), 9);
}

TEST(ScriptObject, AHostPropertyWithNothingToAnswerGivesWhatTheScriptWrote)
{
    TestContext tesk;
    tesk.global().properties["maybe"] = ScriptValue::none();
    // A None property is undefined to the script; once the script writes, it reads back its own
    // value until the host has one to give.
    EXPECT_EQ(tesk.evaluate("typeof maybe").text(), "undefined");
    EXPECT_EQ(tesk.evaluate("maybe = 'kept'; maybe").text(), "kept");
    tesk.global().properties["maybe"] = ScriptValue::integer(1);
    EXPECT_EQ(tesk.evaluate("maybe").value(), 1);
}

TEST(ScriptObject, OtherNamesBehaveAsOnAnyObject)
{
    TestContext tesk;
    // invented, missing and delete use no host entry, so they act as ordinary object properties.
    EXPECT_EQ(tesk.evaluate("member.invented = 5; member.invented + member.invented").value(), 10);
    EXPECT_EQ(tesk.evaluate("typeof member.missing").text(), "undefined");
    EXPECT_TRUE(tesk.evaluate("delete member.invented; member.invented === undefined").isTrue());
}

TEST(ScriptObject, AMemberIsMadeOnceAndStaysTheSameObject)
{
    // s_alive counts CountedObject instances, so a difference of exactly one shows that delete and
    // a forced collection made no second member.
    int before = CountedObject::s_alive;
    TestContext tesk;
    EXPECT_TRUE(tesk.evaluate("var first = member; member === first").isTrue());
    // After delete, member answers with the same object that first still holds.
    EXPECT_TRUE(tesk.evaluate("delete member; member === first").isTrue());
    tesk.context().collectGarbage(GarbageCollection::Forced);
    EXPECT_TRUE(tesk.evaluate("first = null; member.mark = 1; member.mark === 1").isTrue());
    EXPECT_EQ(CountedObject::s_alive, before + 1);
}

TEST(ScriptObject, HostCodeReadsWritesAndCallsThroughTheEngine)
{
    TestContext tesk;
    tesk.evaluate("var calls = 0; member.onClick = function () { ++calls; this.clicked = true; };"
                  "member.text = 'abc';");
    CountedObject* member = tesk.global().member;
    ASSERT_NE(member, nullptr);
    ScriptValue text;
    bool called = false;
    // send runs the lambda for this context, so the host calls inside it work on the engine
    // objects the earlier evaluate created.
    tesk.context().send([&](JSContext*) {
        EXPECT_TRUE(member->getProperty(tesk.context(), "text", text));
        EXPECT_TRUE(member->setProperty(tesk.context(), "count", ScriptValue::integer(12)));
        EXPECT_TRUE(member->setElement(tesk.context(), 2, ScriptValue::fromText("two")));
        called = member->callMethod(tesk.context(), "onClick");
        // text holds a string, so calling it as a method fails and returns false.
        EXPECT_FALSE(member->callMethod(tesk.context(), "text"));
    });
    EXPECT_EQ(text.text(), "abc");
    EXPECT_TRUE(called);
    // onClick ran once and set clicked on member through this; the host writes of count and
    // element 2 are visible to the script.
    EXPECT_EQ(tesk.evaluate("calls").value(), 1);
    EXPECT_TRUE(tesk.evaluate("member.clicked && member.count === 12 && member[2] === 'two'").isTrue());
}

}
