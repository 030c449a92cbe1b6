// Loads a generated preferences file of 100 Tesks with 1,000 items each into Tesk documents
// and saves it again, as the program does at start and at every timed save. Prints the times
// (best of several runs, and the first load, which like the program's start finds no memory of
// the process to reuse), the bytes written and the process's peak resident memory.
#include "core/Process.h"
#include "docs/StateEntryWriter.h"
#include "docs/TeskDocument.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "prefs/Settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TeskCount = 100;
constexpr int ItemsPerTesk = 1000;
// A fixed time used for item creation stamps and passed to TeskStateCodec::read, so every run
// reads the same times. Each item's creation is Now minus serial % 86400 seconds.
constexpr uint32_t Now = 1'733'990'400;

// The file as Nimbrel writes it: settings, then one entry per Tesk with its items (about 100
// bytes each: a title, a creation time, in one item of ten a link and an iid, in one of twenty a
// note; one title in seven holds markup characters and goes as character data).
std::string preferencesFile()
{
    // Lines end with CR LF and nest with tabs. The settings come first, then one tesk entry per
    // Tesk.
    std::string text
        = "<nimbrel>\r\n\t<interface>\r\n\t\t<screenx>50</screenx>\r\n\t\t<screeny>50</screeny>\r\n"
          "\t</interface>\r\n\t<settings>\r\n\t\t<scriptthreads>4</scriptthreads>\r\n"
          "\t\t<autoremovefreq>2</autoremovefreq>\r\n\t</settings>\r\n";
    // serial runs across all Tesks, from 0 to 99,999, so the one-in-seven, ten, twenty and three
    // patterns shift from one Tesk to the next.
    unsigned serial = 0;
    for (int tesk = 0; tesk < TeskCount; ++tesk) {
        std::string number = std::to_string(tesk);
        text += "\t<tesk>\r\n\t\t<file>news-" + number + ".tesk</file>\r\n";
        text += "\t\t<nx>" + std::to_string(tesk % 40)
            + "</nx><ny>3</ny><nw>8</nw><nh>6</nh><zx>-1</zx><zy>2</zy><zw>12</zw><zh>10</zh>\r\n";
        text += "\t\t<aoverride></aoverride>\r\n\t\t<boverride>12</boverride>\r\n";
        text += "\t\t<visible>true</visible>\r\n\t\t<fresh>true</fresh>\r\n\t\t<lastrefresh>1733990000</"
                "lastrefresh>\r\n";
        text += "\t\t<alerts>\r\n\t\t\t<keywords>storm flood 'city council'</keywords>\r\n"
                "\t\t\t<newdata>true</newdata>\r\n\t\t</alerts>\r\n";
        text += "\t\t<dynprefs>\r\n\t\t\t<pref><name>section</name><value><![CDATA[news&format=xml]]></"
                "value></pref>\r\n"
                "\t\t</dynprefs>\r\n";
        text += "\t\t<items>\r\n";
        for (int item = 0; item < ItemsPerTesk; ++item, ++serial) {
            std::string id = std::to_string(serial);
            text += "\t\t\t<item>\r\n";
            // Every seventh title holds & and <, so it goes in a CDATA section: serial 7 gives Q&A
            // <7>.
            if (serial % 7 == 0)
                text += "\t\t\t\t<title><![CDATA[Q&A <" + id + ">]]></title>\r\n";
            else
                text += "\t\t\t\t<title>River crossing item " + id + "</title>\r\n";
            if (serial % 10 == 0) {
                text += "\t\t\t\t<link>http://news.example.invalid/" + id + ".html</link>\r\n";
                text += "\t\t\t\t<iid>urn:news:" + id + "</iid>\r\n";
            }
            if (serial % 20 == 0)
                text += "\t\t\t\t<note><![CDATA[First line\nSecond line]]></note>\r\n";
            if (serial % 3 == 0)
                text += "\t\t\t\t<state>1</state>\r\n";
            text += "\t\t\t\t<creation>" + std::to_string(Now - serial % 86400) + "</creation>\r\n";
            text += "\t\t\t</item>\r\n";
        }
        text += "\t\t</items>\r\n\t</tesk>\r\n";
    }
    text += "\r\n</nimbrel>";
    return text;
}

// Given to Settings::setCollection as the state entry writer; it writes one codec entry per loaded
// document, each followed by a newline.
class Entries final : public StateEntryWriter
{
public:
    void writeEntries(MarkupWriter& writer, int indent) const override
    {
        for (const auto& document : documents) {
            TeskStateCodec::write(*document, writer, indent);
            writer.newline();
        }
    }
    // Filled by main's load loop; it owns the documents for one run.
    std::vector<std::unique_ptr<TeskDocument>> documents;
};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. As a peak it never drops,
// so the final figure covers the largest of the runs.
long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}

int main(int argc, char** argv)
{
    // The run count comes from the first argument, at least 1, with 5 by default. A non-number
    // makes atoi return 0, which becomes 1.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string root = (std::filesystem::temp_directory_path() / "nimbrel-bench-state").string();
    // A folder left by an earlier run is removed first.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/mytesks");
    // Each tesk entry names a file under mytesks, so an empty tesk file is created for each of
    // them.
    for (int tesk = 0; tesk < TeskCount; ++tesk)
        std::ofstream(root + "/mytesks/news-" + std::to_string(tesk) + ".tesk") << "<tesk></tesk>";
    {
        // The generated text is freed at the end of this block. The baseline read afterwards is a
        // peak, so it still includes that text.
        std::string text = preferencesFile();
        std::ofstream(root + "/preferences.xml", std::ios::binary)
            .write(text.data(), std::streamsize(text.size()));
    }
    auto fileSize = std::filesystem::file_size(root + "/preferences.xml");
    long baseline = peakKilobytes();

    double firstLoad = 0;
    double firstSave = 0;
    double bestLoad = 1e30;
    double bestRead = 1e30;
    double bestSave = 1e30;
    size_t items = 0;
    uintmax_t written = 0;
    for (int run = 0; run < runs; ++run) {
        Entries entries;
        auto start = Clock::now();
        // bestRead covers only Settings::load. bestLoad, timed from the same start, also covers
        // building the documents.
        std::unique_ptr<Settings> settings = Settings::load(root);
        bestRead = std::min(bestRead, milliseconds(Clock::now() - start));
        std::string teskFolder = root + "/mytesks/";
        // Walks sibling nodes from the first tesk entry and stops at the first sibling with
        // another tag, so only tesk entries that follow one another are read.
        for (const MarkupNode* entry = settings->root()->find(TagId::tesk);
             entry && entry->tag() == TagId::tesk; entry = entry->nextSibling()) {
            // An entry for which the codec returns no document is skipped.
            if (auto document = TeskStateCodec::read(*entry, StateFormat::Current, teskFolder, Now))
                entries.documents.push_back(std::move(document));
        }
        double load = milliseconds(Clock::now() - start);
        if (run == 0)
            firstLoad = load;
        bestLoad = std::min(bestLoad, load);
        // As the program does once the collection has loaded.
        settings->releaseTree();

        // Reset on each run, so the printed count is the last run's, taken from both the visible
        // and the removed items.
        items = 0;
        for (const auto& document : entries.documents)
            items += document->visibleItems().count() + document->removedItems().count();
        settings->setCollection(nullptr, &entries);
        start = Clock::now();
        if (!settings->save()) {
            std::fprintf(stderr, "bench_state: the file could not be saved\n");
            return 1;
        }
        double save = milliseconds(Clock::now() - start);
        if (run == 0)
            firstSave = save;
        bestSave = std::min(bestSave, save);
        // Overwritten on each run, so the printed size is the last save's.
        written = std::filesystem::file_size(root + "/preferences.xml");
    }
    std::filesystem::remove_all(root);

    // MB here means 10^6 bytes, while the memory figures divide kilobytes by 1024.
    double megabytes = double(written) / 1e6;
    std::printf("preferences file: %d Tesks, %zu items, %.2f MB read, %.2f MB written\n", TeskCount, items,
        double(fileSize) / 1e6, megabytes);
    // Milliseconds per MB is the best load over the file's size read: 120 ms for a 12 MB file
    // gives 10 ms per MB.
    std::printf("load into documents: %.1f ms (%.1f ms per MB; reading and parsing the file %.1f ms)\n",
        bestLoad, bestLoad / (double(fileSize) / 1e6), bestRead);
    std::printf("save:                %.1f ms (%.1f ms per MB written, flushed to disk)\n", bestSave,
        bestSave / megabytes);
    std::printf("first load:          %.1f ms, first save %.1f ms\n", firstLoad, firstSave);
    std::printf("peak resident memory: %.1f MB (%.1f MB before loading; best of %d runs)\n",
        peakKilobytes() / 1024.0, baseline / 1024.0, runs);
    return 0;
}
