#include "ScriptTestSupport.h"

#include "script/ScriptEngineLibrary.h"

#include <gtest/gtest.h>

#include <jsapi.h>

#include <cstdlib>
#include <string>

namespace {

#ifdef NIMBREL_SCRIPT_ENGINE_LATE

// Each case runs in a fresh process (the thread-safe death test style runs the test binary
// again), since the library, once loaded, stays loaded for the rest of the process.
class ScriptEngineLibraryDeathTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ScriptEngineLibraryDeathTest, AnEngineFunctionCalledBeforeTheLibraryIsLoadedEndsTheProcessWithAMessage)
{
    EXPECT_DEATH(JS_GetRuntime(nullptr), "called before the engine's library was loaded");
}

TEST_F(ScriptEngineLibraryDeathTest, ALibraryThatCannotServeIsRefusedAndTheRightOneStillLoads)
{
    EXPECT_EXIT(
        {
            struct Case
            {
                const char* fileName;
                const char* says;
            };
            // No such file; a library that is not the engine (it lacks every engine function).
            for (Case c : { Case { "libnimbrel-no-such-engine.so.0", "libnimbrel-no-such-engine.so.0" },
                     Case { "libz.so.1", "lacks" } }) {
                std::string error;
                if (ScriptEngineLibrary::load(c.fileName, error) || ScriptEngineLibrary::isLoaded()
                    || error.find(c.says) == std::string::npos) {
                    std::fprintf(
                        stderr, "%s was not refused as it should be: \"%s\"\n", c.fileName, error.c_str());
                    std::exit(1);
                }
            }
            // The refusals filled nothing: the engine's own library loads and runs a script.
            std::string error;
            if (!ScriptEngineLibrary::load(error) || !ScriptEngineLibrary::isLoaded()) {
                std::fprintf(stderr, "the engine's library did not load: %s\n", error.c_str());
                std::exit(1);
            }
            std::exit(TestContext().evaluate("6 * 7").value() == 42 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ScriptEngineLibrary, TheEngineLoadsItsLibraryWhenItStarts)
{
    ASSERT_TRUE(testScriptEngine().start());
    EXPECT_TRUE(ScriptEngineLibrary::isLoaded());
    std::string error;
    EXPECT_TRUE(ScriptEngineLibrary::load("libnimbrel-no-such-engine.so.0", error))
        << "a loaded library stays";
}

#endif

}
