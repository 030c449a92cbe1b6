/*
 * Runs tesk scripts through a document with no window, on a job pool's script threads. A script's
 * onRefresh adds items and sets a preference. The saved settings must then hold the items and
 * preference, and reading that saved entry back must restore the same items. Other tests check two
 * things. Dropping a document whose script loops forever must stop the script and free its
 * context. cancelRefresh must drop both queued and running refresh jobs while leaving the load job
 * in place.
 */
#include "ScriptTestSupport.h"

#include "core/JobPool.h"
#include "core/Process.h"
#include "docs/StateEntryWriter.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "markup/TreeBuilder.h"
#include "prefs/Settings.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"
#include "support/DocumentItems.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

// Each refresh raises the counter and adds "Headline N" with a matching link. It also re-adds
// "Always here", which after the first refresh merges with the existing item rather than
// duplicating it. Then it stores the counter as the "runs" preference.
const char* const HeadlineTesk
    = "<tesk>\r\n"
      "\t<identity><title>Headlines</title></identity>\r\n"
      "\t<teskscript><![CDATA[\n"
      "var refreshes = 0;\n"
      "function onRefresh ()\n"
      "{\n"
      "    ++refreshes;\n"
      "    Items.addItem ('Headline ' + refreshes, 'http://news.invalid/' + refreshes);\n"
      "    Items.addItem ('Always here');\n"
      "    Prefs.setPref ('runs', refreshes);\n"
      "    return true;\n"
      "}\n"
      "]]></teskscript>\r\n"
      "</tesk>\r\n";

// Hands the settings writer the state of one document; it keeps a reference, so the document must
// outlive every save that uses it.
class OneTeskEntry : public StateEntryWriter
{
public:
    explicit OneTeskEntry(const TeskDocument& document)
        : m_document(document)
    { }
    void writeEntries(MarkupWriter& writer, int indent) const override
    {
        // Writes the document's state entry through the codec, then ends it with a newline so the
        // next entry starts on its own line.
        TeskStateCodec::write(m_document, writer, indent);
        writer.newline();
    }

private:
    const TeskDocument& m_document;
};

TEST(HeadlessRefresh, ATeskScriptFillsItsDocumentAtEachRefreshAndTheSavedStateHoldsTheItems)
{
    TemporaryFolder root;
    ASSERT_TRUE(root.write("preferences.xml", "<preferences>\r\n</preferences>"));
    std::filesystem::create_directory(root.file("mytesks"));
    ASSERT_TRUE(root.write("mytesks/headlines.tesk", HeadlineTesk));
    std::string teskFolder = root.file("mytesks/");

    JobPool pool(0);
    pool.addThread(JobKind::Script);
    // Two script threads, so the test does not depend on the jobs all running on one thread.
    pool.addThread(JobKind::Script);

    auto document = std::make_unique<TeskDocument>("headlines.tesk", EngineServices { &pool });
    TeskScriptRuntime::attachTo(*document, withTestEngine());
    ASSERT_TRUE(document->loadFile(teskFolder));
    document->queueLoad();
    ASSERT_TRUE(refresh(*document));
    // After the first refresh: "Headline 1" then "Always here". The second refresh appends only
    // "Headline 2", because the repeated "Always here" merges.
    EXPECT_EQ(titles(document->visibleItems()), (std::vector<std::string> { "Headline 1", "Always here" }));
    ASSERT_TRUE(refresh(*document));
    EXPECT_EQ(titles(document->visibleItems()),
        (std::vector<std::string> { "Headline 1", "Always here", "Headline 2" }));
    EXPECT_TRUE(document->isFresh());
    // The script stored the number 2; the preferences keep it as the text "2".
    EXPECT_EQ(document->dynamicPreferences().value("runs"), "2");

    // Reads the preferences file written at the start, so the save below rewrites it with the
    // tesk's entry added.
    std::unique_ptr<Settings> settings = Settings::load(root.path());
    CollectionSettings collectionSettings;
    OneTeskEntry entry(*document);
    settings->setCollection(&collectionSettings, &entry);
    ASSERT_TRUE(settings->save());
    std::string saved = root.read("preferences.xml");
    EXPECT_NE(saved.find("<title>Headline 2</title>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<link>http://news.invalid/2</link>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<title>Always here</title>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<name>runs</name><value>2</value>"), std::string::npos) << saved;
    // The document is gone before the restore, so the restored items can only come from the saved
    // file.
    document.reset();

    // The saved state brings the items back.
    std::unique_ptr<MarkupNode> tree = readMarkupFile(root.file("preferences.xml"));
    ASSERT_TRUE(tree);
    const MarkupNode* stateEntry = tree->firstChild();
    // Skips text nodes and other entries until it reaches the element named "tesk".
    while (stateEntry && !(stateEntry->isElement() && stateEntry->text() == "tesk"))
        stateEntry = stateEntry->nextSibling();
    ASSERT_TRUE(stateEntry);
    // Restores against the same tesk folder and the current time, in the current state format.
    auto restored = TeskStateCodec::read(
        *stateEntry, StateFormat::Current, teskFolder, static_cast<uint32_t>(std::time(nullptr)));
    ASSERT_TRUE(restored);
    EXPECT_EQ(titles(restored->visibleItems()),
        (std::vector<std::string> { "Headline 1", "Always here", "Headline 2" }));
}

// The script adds one item and then never returns, so removing the document is the only way to end
// it.
TEST(HeadlessRefresh, RemovingATeskWhoseScriptRunsStopsTheScriptAndFreesTheContext)
{
    TemporaryFolder root;
    std::filesystem::create_directory(root.file("mytesks"));
    ASSERT_TRUE(root.write("mytesks/loop.tesk",
        "<tesk><teskscript><![CDATA[function onRefresh () { Items.addItem ('started'); while (true) {} }]]>"
        "</teskscript></tesk>"));
    JobPool pool(0);
    pool.addThread(JobKind::Script);

    auto document = std::make_unique<TeskDocument>("loop.tesk", EngineServices { &pool });
    TeskScriptRuntime& runtime = TeskScriptRuntime::attachTo(*document, withTestEngine());
    ASSERT_TRUE(document->loadFile(root.file("mytesks/")));
    document->queueLoad();
    // Two refreshes are asked for, yet the checks below expect one evaluation running and one
    // script context.
    document->startRefresh();
    document->startRefresh();
    ASSERT_TRUE(eventually([&] { return document->visibleItems().count() == 1; }));
    EXPECT_EQ(runtime.context().running(), 1);
    EXPECT_EQ(testScriptEngine().contextCount(), 1u);
    auto started = std::chrono::steady_clock::now();
    // Dropping the document must abort the endless loop and destroy its context well within the
    // time limit; the engine's context count falls back to zero.
    document.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(testScriptEngine().contextCount(), 0u);
}

// With no script thread, the load and both refresh jobs stay queued. Calling abort on the context
// does not remove them, so three are counted. cancelRefresh then drops the two refreshes and keeps
// the load.
TEST(HeadlessRefresh, CancelRefreshStopsTheRunningRefreshAndKeepsTheLoad)
{
    TemporaryFolder root;
    std::filesystem::create_directory(root.file("mytesks"));
    ASSERT_TRUE(root.write("mytesks/slow.tesk",
        "<tesk><teskscript><![CDATA[var n = 0; function onRefresh () { ++n; while (true) {} }]]>"
        "</teskscript></tesk>"));
    JobPool pool(0);
    auto document = std::make_unique<TeskDocument>("slow.tesk", EngineServices { &pool });
    TeskScriptRuntime& runtime = TeskScriptRuntime::attachTo(*document, withTestEngine());
    ASSERT_TRUE(document->loadFile(root.file("mytesks/")));
    // No script thread yet: the jobs wait in the queue.
    document->queueLoad();
    document->startRefresh();
    runtime.context().abort();
    document->startRefresh();
    ASSERT_EQ(runtime.jobs().count(), 3u);
    document->cancelRefresh();
    ASSERT_EQ(runtime.jobs().count(), 1u);
    EXPECT_EQ(runtime.jobs().at(0)->type(), ScriptJobType::Load);

    // Once a thread exists, the kept load job runs and the queue empties.
    pool.addThread(JobKind::Script);
    ASSERT_TRUE(eventually([&] { return runtime.jobs().count() == 0; }));
    document->startRefresh();
    ASSERT_TRUE(
        eventually([&] { return runtime.jobs().count() == 1 && runtime.jobs().at(0)->isEvaluating(); }));
    // Cancelling now stops a refresh that is already evaluating, not just queued ones.
    document->cancelRefresh();
    ASSERT_TRUE(eventually([&] { return runtime.jobs().count() == 0; }));
    // n is 1: the cancelled refresh did start, and the context still answers evaluations after the
    // cancel.
    EXPECT_EQ(runtime.context().evaluate("n").value(), 1);
    document.reset();
}

}
