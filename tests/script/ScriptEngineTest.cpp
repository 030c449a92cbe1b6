/*
 * Checks that a process accepts only one ScriptEngine and that a context built without an engine
 * evaluates nothing.
 */
#include "ScriptTestSupport.h"

#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ScriptEngine, ASecondEngineInTheProcessIsRefused)
{
    ASSERT_TRUE(testScriptEngine().start());
    // The shared test engine is started first, so constructing another one must throw
    // std::logic_error.
    EXPECT_THROW(ScriptEngine second, std::logic_error);
    // The first goes on serving its contexts.
    EXPECT_EQ(TestContext().evaluate("6 * 7").value(), 42);
}

TEST(ScriptEngine, AContextGivenNoEngineRunsNoScript)
{
    TestContext withoutEngine { ScriptServices {} };
    // With empty ScriptServices even plain arithmetic yields kind None rather than 42.
    EXPECT_EQ(withoutEngine.evaluate("6 * 7").kind(), ScriptValueKind::None);
}

}
