/*
 * Tests the script-side Prefs object of a tesk document through ScriptedTesk, which runs script
 * text and reads the result back as truth, text or an integer. The setPref cases check which
 * values become stored text and that every failing call stores nothing. Other tests cover getPref
 * on unknown names, delPref and length, the indexed setting objects that read their setting live,
 * the location properties loaded from a tesk file, and the range of periods refreshrate accepts.
 * Most tests compare the script's answer with what the document itself then holds, so both sides
 * of the binding are checked.
 */
#include "ScriptTestSupport.h"
#include "ScriptedTesk.h"

#include "docs/DynamicPreference.h"
#include "script/TeskScriptRuntime.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// One setPref call, the answer it must give, and the text that must then sit under "key".
struct SetPrefCase
{
    const char* name;
    const char* call;
    bool answer;
    const char* stored; // the value stored under "key", or null for none
};

// gtest finds this overload by argument lookup, so a failing case prints its script call instead
// of the struct's raw bytes.
void PrintTo(const SetPrefCase& set, std::ostream* out)
{
    *out << set.call;
}

class SetPref : public ::testing::TestWithParam<SetPrefCase>
{
};

TEST_P(SetPref, StoresTheValueAsText)
{
    const SetPrefCase& expected = GetParam();
    ScriptedTesk tesk;
    EXPECT_EQ(tesk.isTrue(expected.call), expected.answer);
    // Reads the store directly from the document, so this check does not depend on getPref; the
    // getPref check below then has to agree with it.
    std::optional<std::string> stored = tesk.document.dynamicPreferences().value("key");
    if (expected.stored) {
        EXPECT_EQ(stored, expected.stored);
        EXPECT_EQ(tesk.text("Prefs.getPref ('key')"), expected.stored);
    } else {
        EXPECT_FALSE(stored);
        // A failed call must leave the store empty, not holding "undefined" or empty text, and a
        // count of zero also rules out a setting stored under some other name.
        EXPECT_EQ(tesk.document.dynamicPreferences().count(), 0u);
    }
}

// Whole numbers store their decimal text and undefined stores "undefined", while 1.5, null,
// objects, functions, a missing value and an empty or numeric name all fail. The Text case uses
// non-ASCII bytes to show they are stored unchanged. In the last case the second of two calls on
// one name wins. The lambda turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Conversions, SetPref,
    ::testing::Values(SetPrefCase { "Text", "Prefs.setPref ('key', 'v\xC3\xA9')", true, "v\xC3\xA9" },
        SetPrefCase { "Number", "Prefs.setPref ('key', 42)", true, "42" },
        SetPrefCase { "NegativeNumber", "Prefs.setPref ('key', -7)", true, "-7" },
        SetPrefCase { "True", "Prefs.setPref ('key', true)", true, "true" },
        SetPrefCase { "Undefined", "Prefs.setPref ('key', undefined)", true, "undefined" },
        // What does not convert fails rather than being stored as "undefined".
        SetPrefCase { "Fraction", "Prefs.setPref ('key', 1.5)", false, nullptr },
        SetPrefCase { "PlainObject", "Prefs.setPref ('key', { a: 1 })", false, nullptr },
        SetPrefCase { "Null", "Prefs.setPref ('key', null)", false, nullptr },
        SetPrefCase { "Object", "Prefs.setPref ('key', Prefs)", false, nullptr },
        SetPrefCase { "Function", "Prefs.setPref ('key', function () {})", false, nullptr },
        SetPrefCase { "OneArgument", "Prefs.setPref ('key')", false, nullptr },
        SetPrefCase { "EmptyName", "Prefs.setPref ('', 'v')", false, nullptr },
        SetPrefCase { "NumberName", "Prefs.setPref (5, 'v')", false, nullptr },
        SetPrefCase {
            "SecondValueReplaces", "Prefs.setPref ('key', 'a'); Prefs.setPref ('key', 'b')", true, "b" }),
    [](const auto& info) { return std::string(info.param.name); });

// Unknown names, and a number given as the name, give empty text of length 0 rather than
// undefined.
TEST(PrefsObject, GetPrefOfAnUnknownNameIsTheEmptyText)
{
    ScriptedTesk tesk;
    EXPECT_EQ(tesk.text("Prefs.getPref ('never')"), "");
    EXPECT_EQ(tesk.text("Prefs.getPref (3)"), "");
    EXPECT_EQ(tesk.integer("Prefs.getPref ('never').length"), 0);
}

// Setting 'a' twice still counts once, so length is 2 rather than 3. delPref with a number answers
// false and removes nothing, so only 'a' is gone afterwards.
TEST(PrefsObject, DelPrefAndLength)
{
    ScriptedTesk tesk;
    EXPECT_EQ(
        tesk.integer("Prefs.setPref ('a', 1); Prefs.setPref ('b', 2); Prefs.setPref ('a', 3); Prefs.length"),
        2);
    EXPECT_TRUE(tesk.isTrue("Prefs.delPref ('a')"));
    EXPECT_FALSE(tesk.run("Prefs.delPref (7)").isTrue());
    EXPECT_EQ(tesk.integer("Prefs.length"), 1);
    EXPECT_FALSE(tesk.document.dynamicPreferences().value("a"));
    EXPECT_EQ(tesk.document.dynamicPreferences().value("b"), "2");
}

// Prefs[i] follows the order in which settings were added, and the same index gives the same
// object each time. Prefs.DynPref is expected to be that same object as Prefs[0].
TEST(PrefsObject, DynPrefsReadTheirSettingUntilItIsDeleted)
{
    ScriptedTesk tesk;
    tesk.run("Prefs.setPref ('first', 'one'); Prefs.setPref ('second', 'two');");
    EXPECT_EQ(tesk.text("Prefs[1].name + '=' + Prefs[1].value"), "second=two");
    EXPECT_TRUE(tesk.isTrue("Prefs[0] === Prefs[0] && Prefs.DynPref === Prefs[0] && Prefs[0] !== Prefs[1]"));
    // An index past the last setting gives undefined, not an empty object.
    EXPECT_EQ(tesk.text("typeof Prefs[2]"), "undefined");
    // A changed value reads through; a deleted setting leaves its object detached, and the
    // objects of the other settings keep reading theirs.
    EXPECT_EQ(
        tesk.text("var d0 = Prefs[0], d1 = Prefs[1]; Prefs.setPref ('second', 'deux'); d1.value"), "deux");
    // d0 still exists after its setting is deleted, but its name and value now read as undefined.
    EXPECT_TRUE(tesk.isTrue("Prefs.delPref ('first'); d0.name === undefined && d0.value === undefined"));
    EXPECT_EQ(tesk.text("d1.name + '=' + d1.value"), "second=deux");
    // Indices close up after a delete: the object that was Prefs[1] is now Prefs[0].
    EXPECT_TRUE(tesk.isTrue("Prefs[0] === d1"));
    // A new setting takes the free index and never reattaches the detached d0.
    EXPECT_TRUE(
        tesk.isTrue("Prefs.setPref ('third', '3'); d0.name === undefined && Prefs[1].name === 'third'"));
    // After a forced collection, and once the script has dropped d0 and d1, Prefs[0] and Prefs[1]
    // must still read "deux" and "3".
    TeskScriptRuntime::attachTo(tesk.document).context().collectGarbage(GarbageCollection::Forced);
    EXPECT_EQ(tesk.text("d0 = d1 = null; Prefs[0].value + Prefs[1].value"), "deux3");
}

// Builds a tesk file in a temporary folder: contentsource and defaultlink come from its locations,
// while referer and the refresh period come from its setup.
TEST(PrefsObject, LocationsComeFromTheTeskFile)
{
    TemporaryFolder folder;
    folder.write("located.tesk",
        "<tesk><locations><contentsource>http://feeds.invalid/news</contentsource>"
        "<defaultlink>http://site.invalid/</defaultlink></locations>"
        "<setup><referer>http://ref.invalid/</referer><refresh>45</refresh></setup></tesk>");
    TeskDocument document("located.tesk");
    // loadFile is given the folder with a trailing slash, and the document's name is resolved
    // against it.
    ASSERT_TRUE(document.loadFile(folder.path() + "/"));
    ScriptContext& context = TeskScriptRuntime::attachTo(document, withTestEngine()).context();
    EXPECT_EQ(context.evaluate("Prefs.contentsource").text(), "http://feeds.invalid/news");
    EXPECT_EQ(context.evaluate("Prefs.referer").text(), "http://ref.invalid/");
    EXPECT_EQ(context.evaluate("Prefs.defaultlink").text(), "http://site.invalid/");
    // The refresh element's 45 comes back as a number, not as text.
    EXPECT_EQ(context.evaluate("Prefs.refreshrate").value(), 45);
    EXPECT_EQ(context.evaluate("Prefs.defaultlink = 'http://other.invalid/'; Prefs.defaultlink").text(),
        "http://other.invalid/");
    // A text assignment reaches the document itself, not just the script property.
    EXPECT_EQ(document.defaultLink(), "http://other.invalid/");
    // Assigning a number is ignored, and the previous link stays.
    EXPECT_EQ(context.evaluate("Prefs.defaultlink = 3; Prefs.defaultlink").text(), "http://other.invalid/");
}

// With no file loaded, the three location properties are undefined rather than empty text.
TEST(PrefsObject, MissingLocationsAreUndefined)
{
    ScriptedTesk tesk;
    EXPECT_TRUE(tesk.isTrue("Prefs.contentsource === undefined && Prefs.referer === undefined"
                            " && Prefs.defaultlink === undefined"));
}

// A script write to refreshrate and the period in minutes that must result.
struct RefreshCase
{
    const char* name;
    const char* write;
    int32_t minutes;
};

void PrintTo(const RefreshCase& refresh, std::ostream* out)
{
    *out << refresh.write;
}

class RefreshRate : public ::testing::TestWithParam<RefreshCase>
{
};

// The period starts at 120. Each write either takes effect or leaves 120, and the document's own
// refreshMinutes must agree with what the script reads.
TEST_P(RefreshRate, TakesOnlyAPeriodATeskFileMayGive)
{
    const RefreshCase& expected = GetParam();
    ScriptedTesk tesk;
    EXPECT_EQ(tesk.integer("Prefs.refreshrate"), 120);
    EXPECT_EQ(tesk.integer(std::string(expected.write) + "; Prefs.refreshrate"), expected.minutes);
    // refreshMinutes is unsigned, so the expected value is converted before comparing.
    EXPECT_EQ(tesk.document.refreshMinutes(), static_cast<uint32_t>(expected.minutes));
}

// 30 and 50000 are accepted. 0, negative numbers, the text '30' and 60000 all leave the default,
// so the upper bound lies between 50000 and 60000.
INSTANTIATE_TEST_SUITE_P(Writes, RefreshRate,
    ::testing::Values(RefreshCase { "Minutes", "Prefs.refreshrate = 30", 30 },
        RefreshCase { "Zero", "Prefs.refreshrate = 0", 120 },
        RefreshCase { "Text", "Prefs.refreshrate = '30'", 120 },
        RefreshCase { "Negative", "Prefs.refreshrate = -5", 120 },
        RefreshCase { "Longest", "Prefs.refreshrate = 50000", 50000 },
        RefreshCase { "BeyondTheLongest", "Prefs.refreshrate = 60000", 120 }),
    [](const auto& info) { return std::string(info.param.name); });

}
