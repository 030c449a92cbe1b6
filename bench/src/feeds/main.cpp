// Reads one generated RSS document of about 1 MB with 1,000 items with the TeskFood reader
// (into a fresh Tesk document, and again into a document that already holds the items, as the
// refresh of an unchanged feed does) and with libxml2's reader (pulling every item's title, link
// and description as text), and prints items per second for each (best of several rounds) and the
// ratio of the first to libxml2. The document's adding of the items is timed apart too (the
// same items, made beforehand, added the same way), so that the reading itself can be set beside
// libxml2's. The same feed in windows-1252 shows what converting its encoding costs.
//
// A Tesk script then adds 20,000 distinct items through Items.addItem in one refresh and times the
// first 1,000 and the last 1,000 (when the Tesk already holds 19,000): a known item is found
// through the item index, not by a walk, so both rates should be the same.
#include "core/JobPool.h"
#include "docs/TeskDocument.h"
#include "docs/TeskFoodReader.h"
#include "docs/TeskItem.h"
#include "script/ScriptContext.h"
#include "script/ScriptEngine.h"
#include "script/TeskScriptRuntime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <libxml/xmlreader.h>
#include <memory>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds of CPU time this thread has used: the machine may be shared, and time spent waiting
// for a core is none of the reader's.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A news feed as sites serve it: every item with a title, a link, a guid, a date and a
// description of some 700 bytes holding escaped markup and entities.
std::string rssDocument(int items, size_t targetBytes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n"
                       "<title>Example News</title><link>http://news.example.invalid/</link>\n"
                       "<description>All the news</description>\n";
    const size_t itemBytes = targetBytes / size_t(items);
    for (int i = 0; i < items; ++i) {
        std::string id = std::to_string(i);
        std::string item = "<item>\n<title>Council approves the river crossing &amp; the new bridge, part "
            + id + "</title>\n<link>http://news.example.invalid/articles/2024/12/" + id
            + "-river-crossing.html?ref=rss&amp;src=feed</link>\n<guid isPermaLink=\"false\">urn:news:" + id
            + "</guid>\n<pubDate>Tue, 10 Dec 2024 08:00:00 GMT</pubDate>\n<description>";
        const std::string sentence = "&lt;p&gt;The council voted on Tuesday evening to approve the crossing, "
                                     "after a debate that lasted &quot;well into the night&quot;.&lt;/p&gt; ";
        while (item.size() + 40 < itemBytes)
            item += sentence;
        item += "</description>\n</item>\n";
        text += item;
    }
    text += "</channel></rss>\n";
    return text;
}

// libxml2's pull reader over the document: every item's title, link and description.
int readWithLibxml2(const std::string& document)
{
    xmlTextReaderPtr reader = xmlReaderForMemory(document.data(), int(document.size()), nullptr, nullptr, 0);
    if (!reader)
        return -1;
    int items = 0;
    bool inItem = false;
    std::string title;
    std::string link;
    std::string description;
    while (xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const xmlChar* name = xmlTextReaderConstLocalName(reader);
        if (type == XML_READER_TYPE_ELEMENT && xmlStrEqual(name, BAD_CAST "item")) {
            inItem = true;
            title.clear();
            link.clear();
            description.clear();
        } else if (type == XML_READER_TYPE_END_ELEMENT && xmlStrEqual(name, BAD_CAST "item")) {
            inItem = false;
            if (!title.empty())
                ++items;
        } else if (inItem && type == XML_READER_TYPE_ELEMENT) {
            std::string* field = xmlStrEqual(name, BAD_CAST "title") ? &title
                : xmlStrEqual(name, BAD_CAST "link")                 ? &link
                : xmlStrEqual(name, BAD_CAST "description")          ? &description
                                                                     : nullptr;
            if (field) {
                xmlChar* content = xmlTextReaderReadString(reader);
                if (content) {
                    field->assign(reinterpret_cast<const char*>(content));
                    xmlFree(content);
                }
            }
        }
    }
    xmlFreeTextReader(reader);
    return items;
}

// The items the reader makes of the document, made here once per run and added to target as
// the reader adds them; answers the seconds the adding took.
double addingSeconds(TeskDocument& target, int items)
{
    std::vector<std::unique_ptr<TeskItem>> made;
    for (int i = 0; i < items; ++i) {
        auto item = std::make_unique<TeskItem>(target);
        const std::string id = std::to_string(i);
        item->setFresh(true);
        item->setTitle("Council approves the river crossing & the new bridge, part " + id);
        item->setLink(
            "http://news.example.invalid/articles/2024/12/" + id + "-river-crossing.html?ref=rss&src=feed");
        item->setNote(
            "The council voted on Tuesday evening to approve the crossing, after a debate that lasted "
            "\"well into the night\".");
        made.push_back(std::move(item));
    }
    const double started = threadSeconds();
    for (int i = 0; i < items; ++i)
        target.addItem(std::move(made[size_t(i)]), i);
    return threadSeconds() - started;
}

// The document with every byte above 127 in windows-1252, declared so.
std::string inWindows1252(std::string utf8)
{
    const std::string from = "encoding=\"UTF-8\"";
    utf8.replace(utf8.find(from), from.size(), "encoding=\"windows-1252\"");
    return utf8 + "<!-- caf\xE9 \x93quoted\x94 \x80 -->";
}

// A Tesk whose refresh adds 20,000 distinct items and stores the milliseconds the first 1,000 and
// the last 1,000 took.
const char* const ManyItemsTesk
    = "<tesk><identity><title>Many items</title></identity><teskscript><![CDATA[\n"
      "function onRefresh ()\n"
      "{\n"
      "    var started = Date.now (), first = 0, late = 0;\n"
      "    for (var i = 0; i < 20000; ++i) {\n"
      "        if (i == 1000) first = Date.now () - started;\n"
      "        if (i == 19000) late = Date.now ();\n"
      "        Items.addItem ('Headline number ' + i + ' of the day', 'http://news.invalid/item/' + i);\n"
      "    }\n"
      "    Prefs.setPref ('first', first);\n"
      "    Prefs.setPref ('last', Date.now () - late);\n"
      "    return true;\n"
      "}\n"
      "]]></teskscript></tesk>";

struct ScriptedAdding
{
    double firstMs { 0 };
    double lastMs { 0 };
    uint32_t items { 0 };
};

// The mean of `runs` refreshes of the Tesk above, each into a new document: the script's clock
// counts whole milliseconds, and a mean over runs resolves the blocks finer than that.
ScriptedAdding addThroughScript(int runs)
{
    ScriptedAdding mean;
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return mean;
    const std::string folder = pattern;
    std::ofstream(folder + "/many.tesk") << ManyItemsTesk;
    JobPool pool(0);
    pool.addThread(JobKind::Script);
    ScriptEngine engine;
    for (int run = 0; run < runs; ++run) {
        auto document = std::make_unique<TeskDocument>("many.tesk", EngineServices { &pool });
        TeskScriptRuntime& runtime = TeskScriptRuntime::attachTo(*document, { .engine = &engine });
        document->loadFile(folder + "/");
        document->queueLoad();
        runtime.queueRefresh();
        while (runtime.jobs().count() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runtime.context().send([](JSContext*) {});
        mean.items = document->visibleItems().count();
        mean.firstMs
            += std::atof(document->dynamicPreferences().value("first").value_or("1e9").c_str()) / runs;
        mean.lastMs += std::atof(document->dynamicPreferences().value("last").value_or("1e9").c_str()) / runs;
    }
    engine.shutDown();
    std::filesystem::remove_all(folder);
    return mean;
}

// Cases timed in rounds, each case once a round, so that a busy spell of the machine weighs on
// every case alike; each keeps its best round.
class Rounds
{
public:
    // A case that answers the seconds it took itself.
    void addTimed(std::function<double()> timed) { m_cases.push_back({ std::move(timed), 1e9 }); }
    void add(std::function<void()> work)
    {
        addTimed(std::function<double()>([work = std::move(work)] {
            const double started = threadSeconds();
            work();
            return threadSeconds() - started;
        }));
    }
    void run(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            for (Case& timed : m_cases)
                timed.best = std::min(timed.best, timed.work());
        }
    }
    double best(size_t index) const { return m_cases[index].best; }

private:
    struct Case
    {
        std::function<double()> work;
        double best;
    };
    std::vector<Case> m_cases;
};

const char* verdict(bool met)
{
    return met ? "met" : "not met";
}

}

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int itemCount = 1000;
    const std::string document = rssDocument(itemCount, 1'000'000);
    const std::string windows1252 = inWindows1252(document);

    int teskFoodItems = 0;
    int convertedItems = 0;
    int libxml2Items = 0;
    // A refresh of an unchanged feed: every item merges with the one it delivered before.
    TeskDocument refreshed("bench.tesk");
    TeskFoodReader::read(refreshed, document);
    // The adding alone, into a fresh document and into one holding the items.
    std::unique_ptr<TeskDocument> adding;
    Rounds rounds;
    rounds.add([&] {
        TeskDocument target("bench.tesk");
        TeskFoodReader::read(target, document);
        teskFoodItems = int(target.visibleItems().count());
    });
    rounds.add([&] { TeskFoodReader::read(refreshed, document); });
    rounds.addTimed([&] {
        adding = std::make_unique<TeskDocument>("bench.tesk");
        return addingSeconds(*adding, itemCount);
    });
    rounds.addTimed([&] { return addingSeconds(*adding, itemCount); });
    rounds.add([&] {
        TeskDocument target("bench.tesk");
        TeskFoodReader::read(target, windows1252);
        convertedItems = int(target.visibleItems().count());
    });
    rounds.add([&] { libxml2Items = readWithLibxml2(document); });
    rounds.run(runs);
    const double teskFood = rounds.best(0);
    const double refresh = rounds.best(1);
    const double addingNew = rounds.best(2);
    const double addingKnown = rounds.best(3);
    const double converted = rounds.best(4);
    const double libxml2 = rounds.best(5);
    adding.reset();
    const ScriptedAdding scripted = addThroughScript(std::max(10, runs));
    xmlCleanupParser();

    if (teskFoodItems != itemCount || libxml2Items != itemCount || convertedItems != itemCount
        || refreshed.visibleItems().count() != 1000u || scripted.items != 20000u) {
        std::fprintf(stderr, "bench_feeds: items read: TeskFood %d, libxml2 %d (expected %d)\n",
            teskFoodItems, libxml2Items, itemCount);
        std::fprintf(stderr, "bench_feeds: items added by the script: %u (expected 20000)\n", scripted.items);
        return 1;
    }
    std::printf("document: %.2f MB, %d items; best of %d rounds (each case once a round), CPU time of the "
                "reading thread\n",
        document.size() / 1e6, itemCount, runs);
    std::printf("TeskFood reader (into a Tesk document): %10.0f items/s  %7.2f ms  %7.1f MB/s\n",
        itemCount / teskFood, teskFood * 1e3, document.size() / 1e6 / teskFood);
    std::printf("TeskFood reader (refresh, items known):  %10.0f items/s  %7.2f ms  %7.1f MB/s\n",
        itemCount / refresh, refresh * 1e3, document.size() / 1e6 / refresh);
    std::printf("TeskFood reader (windows-1252, converted): %8.0f items/s  %7.2f ms  %7.1f MB/s\n",
        itemCount / converted, converted * 1e3, windows1252.size() / 1e6 / converted);
    std::printf("libxml2 reader (title, link, description): %7.0f items/s  %7.2f ms  %7.1f MB/s\n",
        itemCount / libxml2, libxml2 * 1e3, document.size() / 1e6 / libxml2);
    std::printf("adding the items alone (TeskDocument::addItem): %.2f ms new, %.2f ms known\n", addingNew * 1e3,
        addingKnown * 1e3);
    const double reading = std::max(teskFood - addingNew, 1e-9);
    const double readingKnown = std::max(refresh - addingKnown, 1e-9);
    std::printf("the reading itself (without the adding):  %9.0f items/s  %7.2f ms new, %.2f ms known\n",
        itemCount / reading, reading * 1e3, readingKnown * 1e3);
    std::printf("ratio TeskFood / libxml2, new items:   %.2f; goal: ahead of libxml2 (above 1.00): %s\n",
        libxml2 / teskFood, verdict(libxml2 / teskFood > 1.0));
    std::printf("ratio TeskFood / libxml2, items known: %.2f; goal: ahead of libxml2 (above 1.00): %s\n",
        libxml2 / refresh, verdict(libxml2 / refresh > 1.0));
    std::printf("ratio of the reading itself: %.2f (new), %.2f (known)\n", libxml2 / reading,
        libxml2 / readingKnown);
    // A block that the millisecond clock never saw end counts as 0.1 ms.
    const double earlyRate = 1000 / (std::max(scripted.firstMs, 0.1) / 1e3);
    const double lateRate = 1000 / (std::max(scripted.lastMs, 0.1) / 1e3);
    std::printf("Items.addItem from a script, 20,000 distinct items: %9.0f items/s at 1,000 items, "
                "%.0f items/s at 20,000 items (1,000 each: %.2f ms, %.2f ms; mean of %d)\n",
        earlyRate, lateRate, scripted.firstMs, scripted.lastMs, std::max(10, runs));
    // The first block also warms the script engine up; a walk over the items would make the last
    // one many times slower.
    std::printf("Items.addItem, rate at 20,000 items / at 1,000: %.2f; goal: the same rate (at least 0.80): %s\n",
        lateRate / earlyRate, verdict(lateRate >= 0.8 * earlyRate));
    return 0;
}
