#include "ScriptedTesk.h"

#include "script/ScriptClass.h"
#include "script/ScriptObject.h"

#include <gtest/gtest.h>

namespace {

struct ClassCase
{
    const char* script; // the last statement gives the object
    const char* name;
};

void PrintTo(const ClassCase& c, std::ostream* out)
{
    *out << c.script;
}

class ScriptClassName : public ::testing::TestWithParam<ClassCase>
{
};

// Each host object is made from an engine class registered under its own name (the TeskFood
// object's is "TeskFood", not another object's).
TEST_P(ScriptClassName, EachHostObjectTellsItsOwnClass)
{
    ScriptedTesk tesk;
    ScriptValue probe = tesk.run(std::string("(function () { ") + GetParam().script + " })()");
    ASSERT_TRUE(probe.is(ScriptValueKind::Object));
    ASSERT_NE(probe.object(), nullptr);
    EXPECT_EQ(probe.object()->scriptClass().name(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Objects, ScriptClassName,
    ::testing::Values(ClassCase { "return this;", "Tesk" }, ClassCase { "return Engines;", "Engines" },
        ClassCase { "return Engines.HTTP;", "HTTP" }, ClassCase { "return Engines.TeskFood;", "TeskFood" },
        ClassCase { "return Engines.HTTP.newRequest ('http://127.0.0.1:9/');", "HTTPRequest" },
        ClassCase { "return Prefs;", "Prefs" }, ClassCase { "return Items;", "Items" },
        ClassCase { "Items.addItem ('one'); return Items[0];", "Item" }));

}
