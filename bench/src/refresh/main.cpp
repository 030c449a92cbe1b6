// The refresh benchmark: one static server on 127.0.0.1 serves generated RSS feeds (1,000 by
// default, 50 items and about 30 KB each); `nimbrel-tesk run-all --threads 4` refreshes one
// Tesk per feed, each run from a fresh root folder. Prints the median wall time, peak resident
// memory and memory per feed above start-up: once for Tesks running the default script, once
// for Tesks with a scraping script of their own. The memory per feed stands beside a reference
// figure of a feed reader measured earlier on the same feeds.

#include "FeedServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int defaultFeedCount = 1000;
constexpr int itemsPerFeed = 50;

// The reference: a feed reader's memory per feed above its start-up over these feeds, measured
// side by side with nimbrel-tesk earlier; the goal is at most half of it.
constexpr double referenceKbPerFeed = 48.1;
constexpr const char* referenceName = "newsboat";
constexpr double goalKbPerFeed = 24.0; // half of the reference, rounded down

const char* const words[] = { "market", "river", "council", "storm", "festival", "engine", "garden",
    "harbour", "library", "station", "winter", "summit", "orchard", "bridge", "valley", "signal", "quarter",
    "canal", "meadow", "tower", "report", "season", "record", "island", "forest", "museum", "school",
    "village" };

std::string sentence(std::mt19937& random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += words[random() % (sizeof words / sizeof *words)];
    }
    return text;
}

std::string makeFeed(int feed, const std::string& base, std::mt19937& random)
{
    std::string text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n<channel>\n<title>Feed "
        + std::to_string(feed) + "</title>\n<link>" + base + "/</link>\n<description>Generated feed "
        + std::to_string(feed) + "</description>\n";
    for (int item = 0; item < itemsPerFeed; ++item) {
        std::string id = std::to_string(feed) + "-" + std::to_string(item);
        text += "<item>\n<title>" + sentence(random, 6) + " " + id + "</title>\n<link>" + base + "/article/"
            + id + "</link>\n<guid isPermaLink=\"false\">item-" + id + "</guid>\n<pubDate>Mon, 07 Dec 2026 "
            + std::to_string(10 + item % 10) + ":00:00 GMT</pubDate>\n<description>" + sentence(random, 70)
            + "</description>\n</item>\n";
    }
    text += "</channel>\n</rss>\n";
    return text;
}

const char* const scrapingScript = R"(
function onRefresh ()
{
  var req = Engines.HTTP.newRequest (Prefs.contentsource);
  if (!req.send ())
    return false;
  var text = req.response.data;
  var p = 0, count = 0;
  while (true)
  {
    var s = text.indexOf ('<item>', p);
    if (s < 0) break;
    var e = text.indexOf ('</item>', s);
    if (e < 0) break;
    var t = text.indexOf ('<title>', s);
    var te = text.indexOf ('</title>', t);
    var l = text.indexOf ('<link>', s);
    var le = text.indexOf ('</link>', l);
    if (t >= 0 && te < e && l >= 0 && le < e)
    {
      Items.addItem (text.substring (t + 7, te), text.substring (l + 6, le));
      count++;
    }
    p = e + 7;
  }
  return count > 0;
}
)";

std::string teskFile(int feed, const std::string& address, bool ownScript)
{
    std::string text = "<tesk>\n<identity><title>Feed " + std::to_string(feed)
        + "</title></identity>\n"
          "<locations><contentsource>"
        + address + "</contentsource></locations>\n<setup><refresh>30</refresh></setup>\n";
    if (ownScript)
        text += std::string("<teskscript><![CDATA[") + scrapingScript + "]]></teskscript>\n";
    text += "</tesk>\n";
    return text;
}

bool writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return bool(out);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Measure
{
    bool ok { false };
    int exitCode { -1 };
    double seconds { 0 };
    long peakKb { 0 };
};

// Runs the program with its output in outputPath and measures wall time and peak resident
// memory. The memory comes from /usr/bin/time: a child forked from this process would count
// this process's memory (the served feeds) into its peak until it executes the program.
Measure runMeasured(const std::vector<std::string>& programArguments,
    const std::vector<std::string>& environment, const std::string& outputPath)
{
    const std::string peakPath = outputPath + ".peak";
    std::vector<std::string> arguments { "/usr/bin/time", "-f", "%M", "-o", peakPath };
    arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    Measure measure;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open("/dev/null", O_RDONLY);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (in >= 0)
            ::dup2(in, 0);
        ::execve(argv[0], argv.data(), envp.data());
        std::_Exit(127);
    }
    if (pid < 0)
        return measure;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return measure;
    measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last line holds the figure (time puts a line about a failed exit before it).
    std::string peak = readFile(peakPath);
    while (!peak.empty() && (peak.back() == '\n' || peak.back() == ' '))
        peak.pop_back();
    measure.peakKb = std::strtol(
        peak.c_str() + (peak.rfind('\n') == std::string::npos ? 0 : peak.rfind('\n') + 1), nullptr, 10);
    measure.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    measure.ok = true;
    return measure;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The environment of the measured programs: a home of their own, no proxy of the machine.
std::vector<std::string> cleanEnvironment(const std::string& home)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        std::string name = variable.substr(0, variable.find('='));
        std::string lower = name;
        std::transform(
            lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.find("proxy") != std::string::npos || name == "HOME" || name.rfind("XDG_", 0) == 0)
            continue;
        variables.push_back(variable);
    }
    variables.push_back("HOME=" + home);
    variables.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    variables.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    variables.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    return variables;
}

// The sum of "items" over the per-Tesk lines of run-all, from its summary line.
long itemsReported(const std::string& output)
{
    size_t at = output.rfind("\"items\":");
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + 8, nullptr, 10);
}

struct Series
{
    std::vector<double> seconds;
    std::vector<double> peakMb;
};

void usage()
{
    std::fprintf(stderr, "usage: bench_refresh --runner PATH [--feeds N] [--runs N] [--keep]\n");
}

}

int main(int argc, char** argv)
{
    std::string runner;
    int feedCount = defaultFeedCount;
    int runs = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--runner" && i + 1 < argc)
            runner = argv[++i];
        else if (argument == "--feeds" && i + 1 < argc)
            feedCount = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--keep")
            keep = true;
        else {
            usage();
            return 2;
        }
    }
    if (runner.empty()) {
        usage();
        return 2;
    }

    namespace fs = std::filesystem;
    // The state goes to a RAM-backed folder when there is one (TMPDIR wins), so that a slow
    // disk does not count.
    std::error_code ignored;
    fs::path base = std::getenv("TMPDIR")       ? fs::temp_directory_path()
        : fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm")
                                                : fs::temp_directory_path();
    std::string pattern = (base / "nimbrel-bench-refresh-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string work = pattern;

    FeedServer server;
    std::mt19937 random(20261207);
    // The port is known only once the server listens; feeds name it in their links, so the
    // bodies are made with a placeholder base that stays the same length.
    size_t totalBytes = 0;
    for (int feed = 0; feed < feedCount; ++feed) {
        std::string body = makeFeed(feed, "http://127.0.0.1/news", random);
        totalBytes += body.size();
        server.add("/feed/" + std::to_string(feed) + ".xml", std::move(body));
    }
    if (!server.start()) {
        std::fprintf(stderr, "cannot start the feed server\n");
        return 1;
    }

    fs::create_directories(work + "/home");
    fs::create_directories(work + "/tesks-default");
    fs::create_directories(work + "/tesks-script");
    for (int feed = 0; feed < feedCount; ++feed) {
        std::string address = server.url("/feed/" + std::to_string(feed) + ".xml");
        char name[32];
        std::snprintf(name, sizeof name, "feed%04d.tesk", feed);
        writeFile(work + "/tesks-default/" + name, teskFile(feed, address, false));
        writeFile(work + "/tesks-script/" + name, teskFile(feed, address, true));
    }
    const std::vector<std::string> environment = cleanEnvironment(work + "/home");

    std::printf(
        "refresh benchmark: %d feeds of %d items (%.1f KB each on average) from 127.0.0.1:%u, %d runs each\n"
        "state folders under %s\n",
        feedCount, itemsPerFeed, double(totalBytes) / feedCount / 1024.0, server.port(), runs, work.c_str());

    bool failed = false;
    auto runOnce = [&](const std::string& set, int run, Series& series) {
        std::string root = work + "/root-" + set + "-" + std::to_string(run);
        fs::create_directories(root);
        server.resetHits();
        Measure mine
            = runMeasured({ runner, "run-all", work + "/tesks-" + set, "--threads", "4", "--root", root },
                environment, work + "/nimbrel.out");
        int hits = server.hits();
        std::string output = readFile(work + "/nimbrel.out");
        long items = itemsReported(output);
        if (!mine.ok || mine.exitCode != 0 || hits != feedCount || items != long(feedCount) * itemsPerFeed) {
            std::fprintf(stderr, "nimbrel-tesk run %d (%s): exit %d, %d requests, %ld items\n%s\n", run,
                set.c_str(), mine.exitCode, hits, items,
                output.substr(output.size() > 2000 ? output.size() - 2000 : 0).c_str());
            failed = true;
        }
        series.seconds.push_back(mine.seconds);
        series.peakMb.push_back(mine.peakKb / 1024.0);
        fs::remove_all(root);
        std::printf("  %-7s run %d: nimbrel-tesk %.3f s %.1f MB (%d requests, %ld items)\n", set.c_str(),
            run + 1, mine.seconds, mine.peakKb / 1024.0, hits, items);
        std::fflush(stdout);
    };

    // What the runner holds before it reads a feed: its loaded libraries and start-up state.
    fs::create_directories(work + "/tesks-none");
    Series startUp;
    for (int run = 0; run < runs; ++run) {
        Measure mine
            = runMeasured({ runner, "run-all", work + "/tesks-none" }, environment, work + "/base.out");
        startUp.peakMb.push_back(mine.peakKb / 1024.0);
    }
    const double startUpMb = median(startUp.peakMb);
    std::printf("  without feeds: nimbrel-tesk %.1f MB (libraries and start-up)\n", startUpMb);

    Series defaults;
    Series scripted;
    for (int run = 0; run < runs; ++run)
        runOnce("default", run, defaults);
    for (int run = 0; run < runs; ++run)
        runOnce("script", run, scripted);
    server.stop();

    auto row = [](const char* label, double first, double second, const char* format) {
        std::printf("%-42s", label);
        std::printf(format, first);
        std::printf(format, second);
        std::printf("\n");
    };
    std::printf("\nmedians of %d runs                         default script     own script\n", runs);
    const double dPeak = median(defaults.peakMb), sPeak = median(scripted.peakMb);
    const double dPerFeed = (dPeak - startUpMb) * 1024.0 / feedCount;
    const double sPerFeed = (sPeak - startUpMb) * 1024.0 / feedCount;
    row("wall time (s)", median(defaults.seconds), median(scripted.seconds), "%17.3f");
    row("peak memory (MB)", dPeak, sPeak, "%17.1f");
    row("memory per feed above start-up (KB)", dPerFeed, sPerFeed, "%17.1f");
    // The reference reader runs no scripts: the default script is the comparable case. A Tesk
    // with a script of its own holds a script engine context besides its items.
    std::printf("\nmemory per feed: %.1f KB; %.1f KB per feed (%s, measured earlier); goal at most %.1f KB "
                "per feed: %s\n(with a script of its own: %.1f KB per feed)\n",
        dPerFeed, referenceKbPerFeed, referenceName, goalKbPerFeed, dPerFeed <= goalKbPerFeed ? "met" : "not met",
        sPerFeed);

    if (keep)
        std::printf("work folder kept: %s\n", work.c_str());
    else
        fs::remove_all(work);
    return failed ? 1 : 0;
}
