#include "ScriptTestSupport.h"

#include "script/ScriptMemoryBound.h"

#include <gtest/gtest.h>

namespace {

class ScriptMemory : public testing::Test
{
protected:
    // The Tesks here may hold a quarter of what Nimbrel's may.
    const ScriptServices lowered = withTestEngine({ .memoryBound = ScriptMemoryBound { 64 * 1024 * 1024 } });
};

TEST_F(ScriptMemory, AScriptHoldingMoreThanTheBoundOutsideItsHeapFailsAloneWithOutOfMemory)
{
    struct Case
    {
        const char* name;
        const char* allocation; // about 8 MiB held outside the engine heap
    };
    const Case cases[] = {
        // Repeating and joining make ropes; a case change gives a flat copy that holds its text.
        { "strings", "('x'.repeat (8 * 1024 * 1024) + i).toUpperCase ()" },
        { "two-byte strings", "('\\u20ac'.repeat (4 * 1024 * 1024) + i).toLowerCase ()" },
        { "array buffers", "new ArrayBuffer (8 * 1024 * 1024)" },
        { "typed arrays", "new Float64Array (1024 * 1024)" },
    };
    TestContext other(lowered);
    ASSERT_TRUE(other.evaluate("var kept = 'other Tesk'; true").isTrue());
    for (const Case& test : cases) {
        TestContext tesk(lowered);
        // A hundred of them would hold 800 MiB.
        const std::string script = std::string("var held = []; for (var i = 0; i < 100; i++) held.push (")
            + test.allocation + "); held.length";
        EXPECT_EQ(tesk.evaluate(script).kind(), ScriptValueKind::None) << test.name;
        EXPECT_LT(tesk.evaluate("held.length").value(), 100) << test.name;
        EXPECT_EQ(other.evaluate("kept").text(), "other Tesk") << test.name;
    }
}

TEST_F(ScriptMemory, AScriptBelowTheBoundKeepsWhatItAllocates)
{
    TestContext tesk(lowered);
    EXPECT_EQ(tesk.evaluate("var held = []; for (var i = 0; i < 3; i++) held.push (('x'.repeat (8 * 1024 * 1024) + i).toUpperCase ()); "
                            "held.length")
                  .value(),
        3);
    EXPECT_EQ(tesk.evaluate("new ArrayBuffer (16 * 1024 * 1024).byteLength").value(), 16 * 1024 * 1024);
}

}
