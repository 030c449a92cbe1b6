// The script host's figures: resident memory per scripted Tesk, the time to make a Tesk's
// engine state, one scraping onRefresh over a 200 KB page, abort latency and the time a runaway
// allocation takes to fail. Memory is measured in child processes, one per Tesk count.
#include "core/JobPool.h"
#include "docs/TeskDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptEngine.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn so that the memory child starts with this process's environment.
extern char** environ;

namespace {

// The benchmark's script engine: the engine library allows one per process.
ScriptEngine& benchEngine()
{
    // A function-local static, made on the first call and shared by every measurement in this
    // process; main and measureMemory each shut it down once their work is done.
    static ScriptEngine engine;
    return engine;
}

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Turns a steady-clock span into fractional milliseconds, so 1500 microseconds gives 1.5.
double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Reads the current resident set from the kernel's per-process status file, whose VmRSS line is in
// kilobytes. std::stol skips the spaces after the label and stops at the unit, so "VmRSS:   20480
// kB" gives 20480. If no such line is found, the result is 0.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Median, mean and worst of one set of samples, all in the samples' own unit.
struct Figures
{
    double median;
    double mean;
    double worst;
};

// Takes the samples by value, so sorting leaves the caller's vector alone. After the sort, worst
// is the largest sample, and for an even count the median is the upper middle one: four samples
// give index 2, the third smallest.
Figures summarize(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double sample : samples)
        sum += sample;
    return { samples[samples.size() / 2], sum / samples.size(), samples.back() };
}

// A page like a news site's front page: navigation, 500 headlines in the news block, filler.
std::string newsPage(size_t size)
{
    std::string page = "<html><head><title>News</title></head><body><ul class=\"nav\">";
    for (int i = 0; i < 40; ++i)
        page += "<li><a href=\"/section/" + std::to_string(i) + "\">Section " + std::to_string(i)
            + "</a></li>";
    page += "</ul><div id=\"news\">";
    // These 500 headlines are the only links between the news div and the next closing div, which
    // is the stretch the scraping script searches. Each link number is i times 7919, so the links
    // differ in length.
    for (int i = 0; i < 500; ++i) {
        page += "<p class=\"item\"><a href=\"http://news.invalid/story/" + std::to_string(i * 7919)
            + "\">Headline number " + std::to_string(i)
            + " about something that happened today</a> <span>comments</span></p>\n";
    }
    page += "</div><div id=\"footer\">";
    // Filler is added a whole line at a time until the size is reached, so the page ends a little
    // past size before the closing tags are added.
    while (page.size() < size)
        page += "<p>Filler text of the page footer, links, legal notes and the like.</p>\n";
    page += "</div></body></html>";
    return page;
}

// A Tesk whose refresh builds a small page and adds its 30 headlines, as a typical Tesk does.
const char* const TypicalTesk
    = "<tesk><identity><title>Typical</title></identity><teskscript><![CDATA[\n"
      "function onRefresh ()\n"
      "{\n"
      "    var page = '';\n"
      "    for (var i = 0; i < 30; ++i)\n"
      "        page += '<a href=\"http://news.invalid/' + i + '\">Headline ' + i + '</a>\\n';\n"
      "    var re = /<a href=\"([^\"]*)\">([^<]*)<\\/a>/g, m;\n"
      "    while ((m = re.exec (page)))\n"
      "        Items.addItem (m[2], m[1]);\n"
      "    return true;\n"
      "}\n"
      "]]></teskscript></tesk>";

// mkdtemp replaces the trailing XXXXXX in the buffer itself, so the pattern string becomes the
// folder's name. On failure the result is an empty string.
std::string temporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-bench-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// Child: loads and refreshes `count` Tesks with 4 script threads, then prints its resident memory.
int measureMemory(int count)
{
    std::string folder = temporaryFolder();
    std::ofstream(folder + "/typical.tesk") << TypicalTesk;
    // A pool made with zero threads and then given four script threads; these are the 4 script
    // threads the memory figures report.
    JobPool pool(0);
    for (int i = 0; i < 4; ++i)
        pool.addThread(JobKind::Script);

    std::vector<std::unique_ptr<TeskDocument>> tesks;
    // This loop only creates, attaches and queues each Tesk; the next loop waits for all of them.
    for (int i = 0; i < count; ++i) {
        auto document = std::make_unique<TeskDocument>("typical.tesk", EngineServices { &pool });
        TeskScriptRuntime& runtime = TeskScriptRuntime::attachTo(*document, { .engine = &benchEngine() });
        document->loadFile(folder + "/");
        document->queueLoad();
        runtime.queueRefresh();
        tesks.push_back(std::move(document));
    }
    for (auto& tesk : tesks) {
        // Tesks are waited for in order; a Tesk whose jobs finished while an earlier one was
        // waited for passes at once.
        while (TeskScriptRuntime::attachTo(*tesk).jobs().count() > 0)
            std::this_thread::sleep_for(1ms);
        // The collection after the job was posted to the engine thread; this waits behind it.
        TeskScriptRuntime::attachTo(*tesk).context().send([](JSContext*) {});
    }
    size_t items = 0;
    // Items are counted only after every Tesk has been waited for. With the typical script adding
    // 30 headlines per refresh, the printed count shows whether every refresh added its items.
    for (auto& tesk : tesks)
        items += tesk->visibleItems().count();
    std::this_thread::sleep_for(200ms);
    // One line, kilobytes then items, which childMemory reads back with sscanf; %ld matches the
    // long from residentKilobytes.
    std::printf("%ld %zu\n", residentKilobytes(), items);
    std::fflush(stdout);
    // Cleanup comes after the figures are printed, so it plays no part in them.
    tesks.clear();
    benchEngine().shutDown();
    std::filesystem::remove_all(folder);
    return 0;
}

// Runs this program as `memory count` and reads its figures.
bool childMemory(int count, long& kilobytes, size_t& items)
{
    // A pipe for the child's standard output: the child gets the write end as descriptor 1 and
    // closes its copy of the read end.
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string number = std::to_string(count);
    // /proc/self/exe names this program's own binary, so the child is this same benchmark started
    // in the memory mode that main checks for.
    char program[] = "/proc/self/exe";
    char mode[] = "memory";
    char* arguments[] = { program, mode, number.data(), nullptr };
    pid_t child = 0;
    int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading; while this process still held a writer, read
    // would never see end of file after the child exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buffer[256];
    ssize_t got;
    // Reads until end of file, which comes once the child exits or closes its output.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Success needs both numbers parsed, a normal exit and status 0. A crash or a nonzero exit
    // fails the measurement even when figures were printed.
    return std::sscanf(text.c_str(), "%ld %zu", &kilobytes, &items) == 2 && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

void memoryFigures()
{
    std::printf("Resident memory, Tesks loaded and refreshed once (4 script threads):\n");
    // The 1-Tesk figure is the base. Each later count divides its growth over the base by its
    // extra Tesks: a 50 MB base and 50 Tesks at 99 MB give 49 MB over 49 Tesks, so 1.00 MB each.
    long base = 0;
    // Each count runs in a child of its own, so memory held from an earlier count does not carry
    // into the next figure.
    for (int count : { 1, 50, 200 }) {
        long kilobytes = 0;
        size_t items = 0;
        if (!childMemory(count, kilobytes, items)) {
            std::printf("  %3d Tesks: the measurement failed\n", count);
            continue;
        }
        // If the 1-Tesk child fails, base stays 0 and the later lines divide total memory by the
        // extra Tesks.
        if (count == 1) {
            base = kilobytes;
            std::printf("  %3d Tesk:  %7.1f MB (%zu items)\n", count, kilobytes / 1024.0, items);
        } else {
            std::printf("  %3d Tesks: %7.1f MB (%zu items), %.2f MB per extra Tesk (goal: at most 1 MB)\n",
                count, kilobytes / 1024.0, items, (kilobytes - base) / 1024.0 / (count - 1));
        }
    }
}

void creationFigures()
{
    constexpr int Tesks = 100;
    std::vector<double> first;
    std::vector<double> second;
    std::vector<std::unique_ptr<TeskDocument>> tesks;
    for (int i = 0; i < Tesks; ++i) {
        // The documents stay alive in the vector for the whole loop, so each Tesk's state is made
        // while all earlier ones still exist.
        tesks.push_back(std::make_unique<TeskDocument>("created.tesk"));
        ScriptContext& context = TeskScriptRuntime::attachTo(*tesks.back(), { .engine = &benchEngine() }).context();
        // The first evaluation of a new context is timed apart from a second one. The printed cost
        // of making the state is the difference of their medians: 2.40 ms first and 0.05 ms later
        // give 2.35 ms.
        auto start = Clock::now();
        context.evaluate("1");
        auto made = Clock::now();
        context.evaluate("1");
        first.push_back(milliseconds(made - start));
        second.push_back(milliseconds(Clock::now() - made));
    }
    Figures made = summarize(first);
    Figures again = summarize(second);
    std::printf(
        "Engine state of one Tesk (engine thread, child runtime, self-hosted code, global), %d Tesks:\n"
        "  first evaluation %.2f ms median (%.2f mean), a later one %.3f ms: about %.2f ms to make\n",
        Tesks, made.median, made.mean, again.median, made.median - again.median);
}

void scrapeFigures()
{
    std::string page = newsPage(200 * 1024);
    TeskDocument tesk("scraping.tesk");
    // The page reaches the script through the dynamic preference named page, which scrape reads
    // with Prefs.getPref.
    tesk.dynamicPreferences().set("page", page);
    ScriptContext& context = TeskScriptRuntime::attachTo(tesk, { .engine = &benchEngine() }).context();
    // scrape starts the global regular expression at the news block through lastIndex and stops at
    // the first match past that block's closing div. The 40 navigation links are therefore never
    // counted, and both refresh functions return true only when exactly 500 headlines are found.
    // The adding variant adds only the first 50 of them.
    context.evaluate("var page = '';\n"
                     "function scrape (add)\n"
                     "{\n"
                     "    page = Prefs.getPref ('page');\n"
                     "    var start = page.indexOf ('<div id=\"news\">');\n"
                     "    var end = page.indexOf ('</div>', start);\n"
                     "    var re = /<a href=\"([^\"]*)\">([^<]*)<\\/a>/g, m, n = 0;\n"
                     "    re.lastIndex = start;\n"
                     "    while ((m = re.exec (page)) && m.index < end) {\n"
                     "        if (add && n < 50)\n"
                     "            Items.addItem (m[2], m[1]);\n"
                     "        ++n;\n"
                     "    }\n"
                     "    return n;\n"
                     "}\n"
                     "function onRefresh () { return scrape (false) == 500; }\n"
                     "function onRefreshAdding () { return scrape (true) == 500; }");
    // These five calls come before timing starts and are not part of the figures.
    for (int i = 0; i < 5; ++i)
        context.evaluate("onRefresh ();");
    std::vector<double> plain;
    std::vector<double> adding;
    bool right = true;
    // Plain and adding calls alternate, 200 of each. right stays true only if every call returned
    // true; otherwise the printed line is marked wrong.
    for (int i = 0; i < 200; ++i) {
        auto start = Clock::now();
        right &= context.evaluate("onRefresh ();").isTrue();
        plain.push_back(milliseconds(Clock::now() - start));
        start = Clock::now();
        right &= context.evaluate("onRefreshAdding ();").isTrue();
        adding.push_back(milliseconds(Clock::now() - start));
    }
    Figures scrape = summarize(plain);
    Figures add = summarize(adding);
    std::printf(
        "One onRefresh over a %zu-byte page (indexOf, then a regular expression over 500 headlines)%s:\n"
        "  %.3f ms median (%.3f mean, %.3f worst); also adding 50 items: %.3f ms median\n",
        page.size(), right ? "" : " [WRONG RESULT]", scrape.median, scrape.mean, scrape.worst, add.median);
}

void abortFigures()
{
    TeskDocument tesk("looping.tesk");
    ScriptContext& context = TeskScriptRuntime::attachTo(tesk, { .engine = &benchEngine() }).context();
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        // A fresh flag for each round, captured by reference. It is atomic because the evaluation
        // thread writes it while this thread reads it.
        std::atomic<bool> done { false };
        // The endless loop runs on a thread of its own. After 60 ms this thread aborts the same
        // context and spins until the evaluation returns, so each latency runs from the abort call
        // to that return.
        std::thread evaluation([&] {
            context.evaluate("var n = 0; while (true) { ++n; }");
            done = true;
        });
        std::this_thread::sleep_for(60ms);
        auto start = Clock::now();
        context.abort();
        while (!done)
            std::this_thread::yield();
        latencies.push_back(milliseconds(Clock::now() - start));
        evaluation.join();
    }
    // After 20 aborts, the same context must still evaluate 1 + 1 to 2 for the line to say it
    // works.
    bool reusable = context.evaluate("1 + 1").value() == 2;
    Figures stop = summarize(latencies);
    std::printf(
        "Abort of a looping script: stopped after %.3f ms median, %.3f ms worst (goal: within 100 ms);"
        " the context %s afterwards\n",
        stop.median, stop.worst, reusable ? "works" : "FAILS");
}

void runawayFigures()
{
    TeskDocument runaway("runaway.tesk");
    TeskDocument neighbour("neighbour.tesk");
    // The neighbour sets a global before the runaway starts; reading it back afterwards shows
    // whether the runaway's failure reached another Tesk's state.
    TeskScriptRuntime::attachTo(neighbour, { .engine = &benchEngine() }).context().evaluate("var kept = 'still here';");
    auto start = Clock::now();
    // The loop has no exit, so it ends only when evaluation fails. A result of kind None counts as
    // that failure; any other kind prints DID NOT FAIL.
    ScriptValue result = TeskScriptRuntime::attachTo(runaway, { .engine = &benchEngine() }).context().evaluate(
        "var hoard = []; for (var i = 0; ; ++i) hoard.push ({ n: i, s: 'x' + i });");
    double failed = milliseconds(Clock::now() - start);
    bool neighbourFine
        = TeskScriptRuntime::attachTo(neighbour).context().evaluate("kept").text() == "still here";
    // heapCap is divided by 1024 times 1024 so that it prints in MB.
    std::printf(
        "A script allocating without end (heap cap %u MB): failed alone after %.0f ms%s; its neighbour %s\n",
        ScriptContext::heapCap / (1024 * 1024), failed,
        result.is(ScriptValueKind::None) ? "" : " [DID NOT FAIL]", neighbourFine ? "goes on" : "FAILED");
}

}

int main(int argc, char** argv)
{
    // A child started by childMemory runs as "memory N": it only measures memory, then exits with
    // that function's status.
    if (argc == 3 && std::string(argv[1]) == "memory")
        return measureMemory(std::atoi(argv[2]));
    memoryFigures();
    creationFigures();
    scrapeFigures();
    abortFigures();
    runawayFigures();
    benchEngine().shutDown();
    return 0;
}
