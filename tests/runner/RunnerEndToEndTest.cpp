// nimbrel-tesk as a Tesk author runs it: the executable, real Tesk files, a server on 127.0.0.1.

#include "RunnerProcess.h"

#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// The raw JSON value of a key in a one-line object ("\"text\"", "true", "null", "3"); empty
// when the key is missing. Enough for the runner's flat lines.
std::string field(const std::string& line, const std::string& key)
{
    // Builds the pattern with no space after the colon, so it matches only the runner's compact
    // lines. The first match wins, even inside a nested object or a string value: "job" would
    // first be found inside "jobs".
    std::string pattern = "\"" + key + "\":";
    size_t at = line.find(pattern);
    if (at == std::string::npos)
        return {};
    size_t start = at + pattern.size();
    size_t end = start;
    // A string value runs to the next unescaped quote. The character after each backslash is
    // skipped, so \" does not end it. The final ++end keeps the closing quote, so "title":"Beta"
    // yields "Beta" with its quotes, which is why the tests compare against quoted(...).
    if (line[start] == '"') {
        for (end = start + 1; end < line.size() && line[end] != '"'; ++end) {
            if (line[end] == '\\')
                ++end;
        }
        ++end;
    } else if (line[start] == '[' || line[start] == '{') {
        // An array or object ends where depth returns to zero, and ++end keeps the closing
        // bracket. Quoted text is not tracked, so a bracket inside a string value also moves
        // depth.
        int depth = 0;
        for (end = start; end < line.size(); ++end) {
            if (line[end] == '[' || line[end] == '{')
                ++depth;
            else if ((line[end] == ']' || line[end] == '}') && --depth == 0)
                break;
        }
        ++end;
    } else {
        // A scalar (true, false, null, a number) ends at the next comma or closing brace, so
        // "items":3} gives 3. If neither follows, npos makes substr take the rest of the line.
        end = line.find_first_of(",}", start);
    }
    return line.substr(start, end - start);
}

// Wraps text in quotes without escaping it, to match what field returns for string values that
// hold no escapes.
std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The item lines of a run (every line but the summary).
std::vector<std::string> itemLines(const RunnerResult& result)
{
    // The summary is recognised by "summary":true on the last line only. When the runner printed
    // no summary, every line is kept.
    std::vector<std::string> lines = result.lines();
    if (!lines.empty() && field(lines.back(), "summary") == "true")
        lines.pop_back();
    return lines;
}

// Gives one entry per line, in output order. A line without a title gives an empty string, so the
// count always equals the line count.
std::vector<std::string> titlesOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> titles;
    for (const std::string& line : lines)
        titles.push_back(field(line, "title"));
    return titles;
}

// Takes the last output line as the summary. With no output it returns an empty string, and field
// then finds nothing in it.
std::string summaryOf(const RunnerResult& result)
{
    std::vector<std::string> lines = result.lines();
    return lines.empty() ? std::string() : lines.back();
}

std::string scriptTesk(const std::string& script, const std::string& more = "")
{
    return "<tesk>\n<identity><title>Test</title></identity>\n" + more + "<teskscript><![CDATA[" + script
        + "]]></teskscript>\n</tesk>\n";
}

// Gives a Tesk with a contentsource and no teskscript, which the tests expect to run the default
// feed-reading script. The more text goes after the locations.
std::string feedTesk(const std::string& address, const std::string& more = "")
{
    return "<tesk>\n<identity><title>Feed</title></identity>\n<locations><contentsource>" + address
        + "</contentsource></locations>\n" + more + "</tesk>\n";
}

// Each title becomes an item with a link under news.example and the description "About <title>".
// Titles go in unescaped, so callers pass plain words.
std::string rss(const std::vector<std::string>& titles)
{
    std::string text = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>News</title>\n";
    for (const std::string& title : titles)
        text += "<item><title>" + title + "</title><link>http://news.example/" + title
            + "</link><description>About " + title + "</description></item>\n";
    return text + "</channel></rss>\n";
}

// Each test gets a fresh temporary folder for Tesk and state files and its own HTTP server on
// 127.0.0.1. path() turns a name into the absolute path the runner is given.
class RunnerEndToEnd : public testing::Test
{
protected:
    std::string path(const std::string& name) const { return m_folder.file(name); }
    void write(const std::string& name, const std::string& content)
    {
        // ASSERT_TRUE in a void helper returns only from this helper, so a failed write is
        // reported but the calling test keeps running.
        ASSERT_TRUE(m_folder.write(name, content));
    }
    std::string read(const std::string& name) const { return m_folder.read(name); }

    TemporaryFolder m_folder;
    HttpTestServer m_server;
};

TEST_F(RunnerEndToEnd, HelpDocumentsBothCommandsAndBadUsageExitsWithTwo)
{
    // Help is printed to standard output with exit code 0.
    RunnerResult help = runRunner({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("run FILE.tesk"), std::string::npos);
    EXPECT_NE(help.output.find("run-all FOLDER"), std::string::npos);

    // The bad cases are: no arguments, run without a file, a non-numeric --refreshes, and an
    // unknown command. Each must exit 2 with Usage on standard error and nothing on standard
    // output.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>> {
             {}, { "run" }, { "run", "a.tesk", "--refreshes", "x" }, { "fly" } }) {
        RunnerResult bad = runRunner(arguments);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_NE(bad.errors.find("Usage:"), std::string::npos) << bad.errors;
        EXPECT_TRUE(bad.output.empty());
    }
}

TEST_F(RunnerEndToEnd, AFileThatCannotBeReadExitsWithTwo)
{
    write("junk.xml", "no markup at all");
    write("ok.tesk", scriptTesk("function onRefresh () { return true; }"));
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each case reads one unreadable input and expects its message. The state case uses the valid
    // ok.tesk so that only the state file can be at fault. arguments[1] labels the case in failure
    // output.
    for (const Case& c : std::vector<Case> {
             { { "run", path("missing.tesk") }, "cannot read the Tesk file" },
             { { "run", path("junk.xml") }, "holds no Tesk" },
             { { "run", path("ok.tesk"), "--state", path("junk.xml") }, "cannot read the state file" },
             { { "run-all", path("no-such-folder") }, "cannot read the folder" },
         }) {
        RunnerResult result = runRunner(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments[1];
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    }
    // The state file that could not be read is left as it was.
    EXPECT_EQ(read("junk.xml"), "no markup at all");
}

TEST_F(RunnerEndToEnd, TheDefaultScriptReadsAnRssFeedSendingTheReferer)
{
    // The server answers /rss with three items and an RSS content type. The Tesk's setup carries
    // the referer to send.
    m_server.setReply(
        "/rss", TestReply::ok(rss({ "Alpha", "Beta", "Gamma" }), { "Content-Type: application/rss+xml" }));
    write("news.tesk",
        feedTesk(m_server.url("/rss"), "<setup><referer>http://home.example/</referer></setup>\n"));

    RunnerResult result = runRunner({ "run", path("news.tesk") });
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines = itemLines(result);
    ASSERT_EQ(lines.size(), 3u) << result.output;
    // Titles come back in feed order as JSON strings.
    EXPECT_EQ(titlesOf(lines), (std::vector<std::string> { "\"Alpha\"", "\"Beta\"", "\"Gamma\"" }));
    EXPECT_EQ(field(lines[1], "link"), quoted("http://news.example/Beta"));
    EXPECT_EQ(field(lines[1], "note"), quoted("About Beta"));
    // Plain RSS items carry no iid, so the field is null. An item just delivered is not removed.
    EXPECT_EQ(field(lines[1], "iid"), "null");
    EXPECT_EQ(field(lines[1], "removed"), "false");
    std::string summary = summaryOf(result);
    // Load returns nothing (Undefined). The default Refresh returns true.
    EXPECT_EQ(field(summary, "jobs"),
        "[{\"job\":\"Load\",\"kind\":\"Undefined\",\"value\":null},"
        "{\"job\":\"Refresh\",\"kind\":\"Boolean\",\"value\":true}]");
    EXPECT_EQ(field(summary, "items"), "3");

    // Exactly one GET must reach the server, and it must carry the referer from the setup element.
    ASSERT_EQ(m_server.hits("/rss"), 1);
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Referer"), "http://home.example/");
}

TEST_F(RunnerEndToEnd, TheDefaultScriptReadsTeskFoodWithPurgeIidsAndTheIcon)
{
    // Last time the Tesk held two items; the feed now delivers one of them again and asks for
    // the others to be purged.
    const uint32_t now = uint32_t(std::time(nullptr));
    // Writes two saved items created 60 seconds ago, so neither ages out. The first letter picks
    // the iid: k1 for Kept, g1 for Gone.
    std::string entryItems;
    for (const char* title : { "Kept", "Gone" })
        entryItems += std::string("<item><title>") + title + "</title><iid>" + (title[0] == 'K' ? "k1" : "g1")
            + "</iid><creation>" + std::to_string(now - 60) + "</creation></item>\n";
    // The state entry is matched to the Tesk by its file name, food.tesk.
    write("state.xml",
        "<nimbrel>\n<tesk><file>food.tesk</file><items>\n" + entryItems + "</items></tesk>\n</nimbrel>");
    // The feed has an empty purge element and an icon URL. It carries three items whose iid
    // attribute is double-quoted, single-quoted and unquoted. n2 holds an entity, a two-line note,
    // an unknown extra element and a description.
    m_server.setReply("/food",
        TestReply::ok("<teskfood><purge></purge>\n"
                      "<ticon>"
            + m_server.url("/icon.gif")
            + "</ticon>\n"
              "<item iid=\"k1\"><title>Kept, renamed</title><link>http://a.example/k</link></item>\n"
              "<item iid='n2'><title>New &amp; shiny</title><note>line one\nline two</note>"
              "<extra>42</extra><description>ignored</description></item>\n"
              "<item iid=n3><title>Third</title></item>\n"
              "</teskfood>\n"));
    write("food.tesk", feedTesk(m_server.url("/food")));

    RunnerResult result = runRunner({ "run", path("food.tesk"), "--state", path("state.xml") });
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines = itemLines(result);
    // Three delivered items plus Gone, which stays as a removed item and is listed last.
    ASSERT_EQ(lines.size(), 4u) << result.output;
    EXPECT_EQ(titlesOf(lines),
        (std::vector<std::string> { "\"Kept, renamed\"", "\"New & shiny\"", "\"Third\"", "\"Gone\"" }));
    EXPECT_EQ(field(lines[0], "iid"), quoted("k1"));
    EXPECT_EQ(field(lines[1], "iid"), quoted("n2"));
    // Fields are cleaned to one line.
    EXPECT_EQ(field(lines[1], "note"), quoted("line one line two"));
    // An element the format does not name (extra) still comes through as a field of the item.
    EXPECT_EQ(field(lines[1], "extra"), quoted("42"));
    EXPECT_EQ(field(lines[2], "iid"), quoted("n3"));
    // The purge moved the item the feed no longer delivers to the removed items.
    EXPECT_EQ(field(lines[3], "removed"), "true");
    // The icon named by the feed is the Tesk's A image, kept in its state entry.
    EXPECT_NE(read("state.xml").find("<aoverride>" + m_server.url("/icon.gif") + "</aoverride>"),
        std::string::npos);
}

TEST_F(RunnerEndToEnd, AScrapingScriptReadsAnHtmlPage)
{
    m_server.setReply("/page",
        TestReply::ok("<html><body><h1>Today</h1>\n"
                      "<div class=\"story\"><a href=\"/s/1\">Rain expected</a></div>\n"
                      "<div class=\"story\"><a href=\"/s/2\">Markets up</a></div>\n"
                      "<div class=\"ad\"><a href=\"/ad\">Buy now</a></div>\n"
                      "</body></html>\n"));
    // The script keeps only the story divs, not the ad. base is the content source minus its
    // trailing /page, so the relative hrefs /s/1 and /s/2 become URLs on the test server. trace
    // output goes to standard error, prefixed with the file name.
    write("scrape.tesk",
        scriptTesk("\nfunction onRefresh ()\n{\n"
                   "  var req = Engines.HTTP.newRequest (Prefs.contentsource);\n"
                   "  if (!req.send ())\n    return false;\n"
                   "  var html = req.response.data;\n"
                   "  var base = Prefs.contentsource.replace (/\\/page$/, '');\n"
                   "  var pattern = /<div class=\"story\"><a href=\"([^\"]*)\">([^<]*)<\\/a>/g;\n"
                   "  var match, found = 0;\n"
                   "  while ((match = pattern.exec (html)) != null)\n"
                   "  {\n"
                   "    Items.addItem (match[2], base + match[1]);\n"
                   "    ++found;\n"
                   "  }\n"
                   "  trace ('found ' + found + ' stories in ' + html.length + ' bytes');\n"
                   "  return found > 0;\n"
                   "}\n",
            "<locations><contentsource>" + m_server.url("/page") + "</contentsource></locations>\n"));

    RunnerResult result = runRunner({ "run", path("scrape.tesk") });
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines = itemLines(result);
    ASSERT_EQ(lines.size(), 2u) << result.output;
    EXPECT_EQ(titlesOf(lines), (std::vector<std::string> { "\"Rain expected\"", "\"Markets up\"" }));
    // The link is built from base plus href, so it equals the server URL of /s/1.
    EXPECT_EQ(field(lines[0], "link"), quoted(m_server.url("/s/1")));
    EXPECT_NE(result.errors.find("scrape.tesk: trace: found 2 stories in "), std::string::npos)
        << result.errors;
}

TEST_F(RunnerEndToEnd, AScriptThatThrowsIsReportedWithItsLineInTheTeskFile)
{
    write("throws.tesk",
        scriptTesk("\nfunction onRefresh ()\n{\n  Items.addItem ('Before the error');\n"
                   "  throw new Error ('the feed moved');\n}\n"));
    RunnerResult result = runRunner({ "run", path("throws.tesk") });
    // A refresh that throws makes the run exit 1.
    EXPECT_EQ(result.exitCode, 1);
    // The script starts on line 3 of the file, after "<tesk>" and the identity: the throw
    // stands on line 7.
    EXPECT_NE(result.errors.find("throws.tesk:7: error in the Refresh job: Error: the feed moved"),
        std::string::npos)
        << result.errors;
    EXPECT_EQ(field(summaryOf(result), "jobs"),
        "[{\"job\":\"Load\",\"kind\":\"Undefined\",\"value\":null},"
        "{\"job\":\"Refresh\",\"kind\":\"None\",\"value\":null}]");
    // What the script did before the error stays, as in Nimbrel.
    EXPECT_EQ(titlesOf(itemLines(result)), (std::vector<std::string> { "\"Before the error\"" }));

    write("syntax.tesk", scriptTesk("\nfunction onRefresh ()\n{\n  return 1 +;\n}\n"));
    RunnerResult syntax = runRunner({ "run", path("syntax.tesk") });
    EXPECT_EQ(syntax.exitCode, 1);
    EXPECT_NE(syntax.errors.find("syntax.tesk:6: error in the Load job: SyntaxError"), std::string::npos)
        << syntax.errors;
    EXPECT_NE(
        syntax.errors.find("syntax.tesk: error in the Refresh job: ReferenceError: onRefresh is not defined"),
        std::string::npos)
        << syntax.errors;
}

TEST_F(RunnerEndToEnd, AScriptThatLoopsIsStoppedByTheTimeout)
{
    write("loops.tesk", scriptTesk("\nfunction onRefresh ()\n{\n  for (;;) { }\n}\n"));
    // The 60-second bound limits how long the test waits for the runner. exitCode is empty when
    // the runner has not ended by then, which the next assertion reports.
    RunnerResult result
        = runRunner({ "run", path("loops.tesk"), "--timeout", "1" }, std::chrono::seconds(60));
    ASSERT_TRUE(result.exitCode) << "the runner did not end";
    EXPECT_EQ(*result.exitCode, 1);
    EXPECT_NE(
        result.errors.find("loops.tesk: stopped: the script ran longer than 1 seconds"), std::string::npos)
        << result.errors;
    // A stopped refresh is recorded as None with "timedout":true.
    EXPECT_EQ(field(summaryOf(result), "jobs"),
        "[{\"job\":\"Load\",\"kind\":\"Undefined\",\"value\":null},"
        "{\"job\":\"Refresh\",\"kind\":\"None\",\"value\":null,\"timedout\":true}]");
}

TEST_F(RunnerEndToEnd, AFeedThatChangesBetweenRunsIsMergedWithAlertsAndRemovedItemsStayRemoved)
{
    // The state entry turns on alerts for new data, matched by the file name news.tesk.
    write("news.tesk", feedTesk(m_server.url("/rss")));
    // Alert on new items, as the user set it.
    write("state.xml",
        "<nimbrel>\n<tesk><file>news.tesk</file><alerts><newdata>true</newdata></alerts></tesk>\n</nimbrel>");

    m_server.setReply("/rss", TestReply::ok(rss({ "One", "Two", "Three" })));
    // In the first run all three items are new, so each one alerts and the summary marks the Tesk
    // as alerting.
    RunnerResult first = runRunner({ "run", path("news.tesk"), "--state", path("state.xml") });
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    std::vector<std::string> lines = itemLines(first);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines)
        EXPECT_EQ(field(line, "alerting"), "true") << line;
    EXPECT_EQ(field(summaryOf(first), "tesk_alerting"), "true");

    // Between the runs the user dismissed "Two" (its state gets the removed bit), as the tile's
    // menu would.
    std::string state = read("state.xml");
    size_t two = state.find("<title>Two</title>");
    ASSERT_NE(two, std::string::npos) << state;
    // Puts the state element just before Two's creation element in the state the first run wrote.
    // This relies on that file listing a creation after each title.
    state.insert(state.find("<creation>", two), "<state>2</state>");
    write("state.xml", state);

    // The feed now brings a new item (Four), drops One, and repeats Two and Three.
    m_server.setReply("/rss", TestReply::ok(rss({ "Four", "Two", "Three" })));
    RunnerResult second = runRunner({ "run", path("news.tesk"), "--state", path("state.xml") });
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    lines = itemLines(second);
    // "Four" is new and goes on top, alerting; "Three" is merged where it stands; "One", no
    // longer delivered, stays until it ages out; "Two", delivered again, stays removed.
    EXPECT_EQ(titlesOf(lines), (std::vector<std::string> { "\"Four\"", "\"One\"", "\"Three\"", "\"Two\"" }));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(field(lines[0], "alerting"), "true");
    EXPECT_EQ(field(lines[1], "alerting"), "false");
    EXPECT_EQ(field(lines[2], "alerting"), "false");
    EXPECT_EQ(field(lines[3], "removed"), "true");
    // items counts the three entries not removed (Four, One, Three). removed counts Two.
    EXPECT_EQ(field(summaryOf(second), "items"), "3");
    EXPECT_EQ(field(summaryOf(second), "removed"), "1");

    // An item last delivered three days ago ages out at the next successful refresh, once it is
    // older than the age limit of the file's settings.
    auto ageOneAndLimit = [&](int days) {
        std::string text = read("state.xml");
        size_t one = text.find("<title>One</title>");
        ASSERT_NE(one, std::string::npos);
        size_t creation = text.find("<creation>", one) + 10;
        text.replace(creation, text.find("</creation>", creation) - creation,
            std::to_string(uint32_t(std::time(nullptr)) - 3 * 86400));
        size_t limit = text.find("<autoremovefreq>");
        ASSERT_NE(limit, std::string::npos);
        text.replace(
            limit, text.find("</autoremovefreq>") - limit, "<autoremovefreq>" + std::to_string(days));
        write("state.xml", text);
    };
    // A limit of 5 days is above One's age of 3 days, so One stays.
    ageOneAndLimit(5);
    RunnerResult third = runRunner({ "run", path("news.tesk"), "--state", path("state.xml") });
    ASSERT_EQ(third.exitCode, 0) << third.errors;
    EXPECT_EQ(titlesOf(itemLines(third)),
        (std::vector<std::string> { "\"Four\"", "\"One\"", "\"Three\"", "\"Two\"" }));
    // A limit of 2 days is below 3, so One is dropped. Two stays removed.
    ageOneAndLimit(2);
    RunnerResult fourth = runRunner({ "run", path("news.tesk"), "--state", path("state.xml") });
    ASSERT_EQ(fourth.exitCode, 0) << fourth.errors;
    EXPECT_EQ(titlesOf(itemLines(fourth)), (std::vector<std::string> { "\"Four\"", "\"Three\"", "\"Two\"" }));
}

TEST_F(RunnerEndToEnd, ARefreshPastTheScriptTimeoutSettingIsStoppedAndTheNextOneRuns)
{
    // The script timeout comes from the state file's settings, not from --timeout.
    write("state.xml", "<nimbrel><settings><scripttimeout>1</scripttimeout></settings></nimbrel>");
    // The refreshes counter lives across refreshes, so only the first refresh loops. The second
    // returns true.
    write("once.tesk",
        scriptTesk("\nvar refreshes = 0;\nfunction onRefresh ()\n{\n  if (refreshes++ == 0)\n    for (;;) { }\n"
                   "  return true;\n}\n"));
    RunnerResult result = runRunner(
        { "run", path("once.tesk"), "--state", path("state.xml"), "--refreshes", "2" }, std::chrono::seconds(60));
    ASSERT_TRUE(result.exitCode) << "the runner did not end";
    // A refresh stopped by scripttimeout is reported, but the run still exits 0 because the later
    // refresh succeeds.
    EXPECT_EQ(*result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find("once.tesk: error in the Refresh job: stopped: the Refresh job ran longer than "
                                 "the scripttimeout of 1 seconds"),
        std::string::npos)
        << result.errors;
    // Load, then one stopped refresh, then one that returned true.
    EXPECT_EQ(field(summaryOf(result), "jobs"),
        "[{\"job\":\"Load\",\"kind\":\"Undefined\",\"value\":null},"
        "{\"job\":\"Refresh\",\"kind\":\"None\",\"value\":null},"
        "{\"job\":\"Refresh\",\"kind\":\"Boolean\",\"value\":true}]");
    // The setting is kept in the state file's settings.
    EXPECT_NE(read("state.xml").find("<scripttimeout>1</scripttimeout>"), std::string::npos);
}

TEST_F(RunnerEndToEnd, AHostFunctionThatStopsTheScriptIsNamedWithItsLine)
{
    write("badurl.tesk",
        scriptTesk("\nfunction onRefresh ()\n{\n  var request = Engines.HTTP.newRequest (42);\n"
                   "  request.send ();\n  return true;\n}\n"));
    RunnerResult result = runRunner({ "run", path("badurl.tesk") });
    EXPECT_EQ(result.exitCode, 1);
    // The script starts on line 3 of the file: send stands on line 7.
    EXPECT_NE(result.errors.find("badurl.tesk:7: error in the Refresh job: send () stopped the script: the "
                                 "request's url is not text"),
        std::string::npos)
        << result.errors;
    // The bad request never reaches the server.
    EXPECT_EQ(m_server.hits(), 0);
}

TEST_F(RunnerEndToEnd, HttpFailuresGoToStandardError)
{
    // Unlike the breaking-off cases below, a 404 yields a refresh that returns true and exit code
    // 0, with the failure only on standard error.
    m_server.setReply("/gone", TestReply::status(404, "Not Found", "<html>gone</html>"));
    write("gone.tesk", feedTesk(m_server.url("/gone")));
    RunnerResult result = runRunner({ "run", path("gone.tesk") });
    // The error page is read as a feed without items: the refresh still answers true.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.errors.find(
                  "gone.tesk: HTTP request failed: " + m_server.url("/gone") + ": HTTP/1.1 404 Not Found"),
        std::string::npos)
        << result.errors;
}

TEST_F(RunnerEndToEnd, AnAnswerThatBreaksOffFailsTheRefreshAndIsReported)
{
    TestReply shortFeed;
    const std::string feed = rss({ "One", "Two" });
    // Content-Length announces 10 bytes more than the body sends, so the body ends early.
    shortFeed.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(feed.size() + 10) + "\r\n\r\n" + feed;
    m_server.setReply("/short", shortFeed);
    // Each of the 21 passes overwrites one of two paths, which leaves /loop0 and /loop1 each
    // redirecting to the other. Following them never ends, so the 20-redirection limit is passed.
    for (int hop = 0; hop < 21; ++hop)
        m_server.setReply("/loop" + std::to_string(hop % 2),
            TestReply::status(302, "Found", "", { "Location: /loop" + std::to_string((hop + 1) % 2) }));
    struct Case
    {
        const char* file;
        std::string address;
        const char* reason;
    };
    const Case cases[] = {
        { "short.tesk", m_server.url("/short"), "the body ended before its announced length" },
        { "loop.tesk", m_server.url("/loop0"), "more than 20 redirections" },
    };
    for (const Case& test : cases) {
        write(test.file, feedTesk(test.address));
        RunnerResult result = runRunner({ "run", path(test.file) });
        EXPECT_EQ(result.exitCode, 1) << test.file;
        EXPECT_NE(result.errors.find(std::string(test.file) + ": HTTP request failed: " + test.address + ": "
                      + test.reason),
            std::string::npos)
            << result.errors;
        // A failed transfer gives no items, Refresh returns false and the run exits 1.
        EXPECT_TRUE(itemLines(result).empty()) << test.file;
        EXPECT_EQ(field(summaryOf(result), "jobs"),
            "[{\"job\":\"Load\",\"kind\":\"Undefined\",\"value\":null},"
            "{\"job\":\"Refresh\",\"kind\":\"Boolean\",\"value\":false}]")
            << test.file;
    }
}

TEST_F(RunnerEndToEnd, MessagesNeverShowAPassword)
{
    write("news.tesk", feedTesk(m_server.url("/rss")));
    // A proxy URL with no host is rejected as bad usage (exit 2). The message shows the user with
    // *** in place of the password.
    RunnerResult badProxy = runRunner({ "run", path("news.tesk"), "--proxy", "http://user:secret@" });
    EXPECT_EQ(badProxy.exitCode, 2);
    EXPECT_NE(badProxy.errors.find("http://user:***@"), std::string::npos) << badProxy.errors;
    EXPECT_EQ(badProxy.errors.find("secret"), std::string::npos) << badProxy.errors;

    m_server.setReply("/gone", TestReply::status(404, "Not Found", "<html>gone</html>"));
    std::string address = m_server.url("/gone");
    // Inserts user:secret@ right after "://" in the server URL.
    address.insert(address.find("://") + 3, "user:secret@");
    write("gone.tesk", feedTesk(address));
    RunnerResult failed = runRunner({ "run", path("gone.tesk") });
    EXPECT_NE(failed.errors.find("HTTP request failed: http://user:***@"), std::string::npos)
        << failed.errors;
    EXPECT_EQ(failed.errors.find("secret"), std::string::npos) << failed.errors;
}

TEST_F(RunnerEndToEnd, RequestsGoThroughTheProxyGivenForTheRun)
{
    HttpTestProxy proxy;
    m_server.setReply("/rss", TestReply::ok(rss({ "Via proxy" })));
    write("news.tesk", feedTesk(m_server.url("/rss")));
    RunnerResult result = runRunner({ "run", path("news.tesk"), "--proxy",
        "http://127.0.0.1:" + std::to_string(proxy.port()), "--state", path("s.xml") });
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(titlesOf(itemLines(result)), (std::vector<std::string> { "\"Via proxy\"" }));
    EXPECT_EQ(proxy.hits(), 1);
    // The proxy was for this run only.
    EXPECT_EQ(read("s.xml").find("<proxaddr>"), std::string::npos);
    EXPECT_NE(read("s.xml").find("<proxtype>0</proxtype>"), std::string::npos);
}

TEST_F(RunnerEndToEnd, RunAllRefreshesEveryTeskOfTheFolderAndSavesTheirState)
{
    m_server.setReply("/a", TestReply::ok(rss({ "A1", "A2" })));
    m_server.setReply("/b", TestReply::ok(rss({ "B1" })));
    std::string folder = path("tesks");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    write("tesks/a.tesk", feedTesk(m_server.url("/a")));
    write("tesks/b.tesk", feedTesk(m_server.url("/b")));
    write("tesks/broken.tesk", scriptTesk("function onRefresh () { return nothing.here; }"));
    // notes.txt is not a .tesk file and must not be counted as a Tesk.
    write("tesks/notes.txt", "not a Tesk");

    // --root names the folder that receives preferences.xml.
    RunnerResult result = runRunner({ "run-all", folder, "--threads", "2", "--root", path("root") });
    // The run exits 1 because broken.tesk's refresh failed, even though the others succeeded.
    EXPECT_EQ(result.exitCode, 1) << result.errors;
    std::vector<std::string> lines = result.lines();
    // There is one line per Tesk in name order (a, b, broken) and then the summary.
    ASSERT_EQ(lines.size(), 4u) << result.output;
    EXPECT_EQ(field(lines[0], "file"), quoted("a.tesk"));
    EXPECT_EQ(field(lines[0], "items"), "2");
    EXPECT_EQ(field(lines[0], "refresh"), "{\"job\":\"Refresh\",\"kind\":\"Boolean\",\"value\":true}");
    EXPECT_EQ(field(lines[1], "file"), quoted("b.tesk"));
    EXPECT_EQ(field(lines[2], "file"), quoted("broken.tesk"));
    EXPECT_EQ(field(lines[2], "refresh"), "{\"job\":\"Refresh\",\"kind\":\"None\",\"value\":null}");
    EXPECT_NE(
        result.errors.find("broken.tesk:3: error in the Refresh job: ReferenceError: nothing is not defined"),
        std::string::npos)
        << result.errors;
    // There are 3 Tesks and 3 items (A1, A2, B1), and one failure. field returns an empty string
    // when a key is missing, so the last check only demands that peak_kb is present.
    EXPECT_EQ(field(lines[3], "tesks"), "3");
    EXPECT_EQ(field(lines[3], "items"), "3");
    EXPECT_EQ(field(lines[3], "failures"), "1");
    EXPECT_NE(field(lines[3], "peak_kb"), "");

    std::string preferences = read("root/preferences.xml");
    for (const char* file :
        { "<file>a.tesk</file>", "<file>b.tesk</file>", "<file>broken.tesk</file>", "<title>A2</title>" })
        EXPECT_NE(preferences.find(file), std::string::npos) << file;

    // A second run starts from that state: the items merge instead of doubling.
    RunnerResult again = runRunner({ "run-all", folder, "--root", path("root") });
    lines = again.lines();
    ASSERT_EQ(lines.size(), 4u) << again.output;
    EXPECT_EQ(field(lines[3], "items"), "3");
}

TEST_F(RunnerEndToEnd, RunAllRestoresTheTesksInTheCollectionsOrder)
{
    m_server.setReply("/feed", TestReply::ok(rss({ "One" })));
    std::string folder = path("tesks");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const char* name : { "d.tesk", "b.tesk", "a.tesk" })
        write(std::string("tesks/") + name, feedTesk(m_server.url("/feed")));
    // root must exist before preferences.xml can be written into it.
    ASSERT_EQ(::mkdir(path("root").c_str(), 0700), 0);
    // Entries in the file's order, one whose file is gone, two naming one file; then the files
    // without an entry, by name, as Nimbrel's collection brings them back.
    write("root/preferences.xml",
        "<nimbrel>\r\n\t<tesk>\r\n\t\t<file>b.tesk</file>\r\n\t</tesk>\r\n\t<tesk>\r\n\t\t<file>gone.tesk</"
        "file>\r\n"
        "\t</tesk>\r\n\t<tesk>\r\n\t\t<file>b.tesk</file>\r\n\t</tesk>\r\n</nimbrel>");

    RunnerResult result = runRunner({ "run-all", folder, "--root", path("root") });
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines = result.lines();
    ASSERT_EQ(lines.size(), 5u) << result.output;
    std::vector<std::string> files;
    // i + 1 < size leaves out the final summary line.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        files.push_back(field(lines[i], "file"));
    // b is listed twice for its two entries, and gone.tesk is skipped. Then a and d follow by
    // name.
    EXPECT_EQ(files,
        (std::vector<std::string> {
            quoted("b.tesk"), quoted("b.tesk"), quoted("a.tesk"), quoted("d.tesk") }));
}

TEST_F(RunnerEndToEnd, RunAllNamesTheTeskWhoseRequestFailed)
{
    m_server.setReply("/gone", TestReply::status(404, "Not Found", "<html>gone</html>"));
    m_server.setReply("/missing", TestReply::status(404, "Not Found", "<html>missing</html>"));
    m_server.setReply("/a", TestReply::ok(rss({ "A1" })));
    std::string folder = path("tesks");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    write("tesks/a.tesk", feedTesk(m_server.url("/a")));
    write("tesks/feed.tesk", feedTesk(m_server.url("/gone")));
    // The scraper ignores the 404 and returns true, so both failing Tesks leave the exit code at
    // 0.
    write("tesks/scraper.tesk",
        scriptTesk("function onRefresh () { Engines.HTTP.newRequest ('" + m_server.url("/missing")
            + "').send (); return true; }"));

    RunnerResult result = runRunner({ "run-all", folder, "--threads", "2" });
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // A feed Tesk runs its default script natively, a scraper on its engine thread: both named.
    for (const std::string& line : { "feed.tesk: HTTP request failed: " + m_server.url("/gone"),
             "scraper.tesk: HTTP request failed: " + m_server.url("/missing") })
        EXPECT_NE(result.errors.find(line), std::string::npos) << line << "\n" << result.errors;
    // The Tesk that succeeded must not appear in standard error at all.
    EXPECT_EQ(result.errors.find("a.tesk"), std::string::npos) << result.errors;
}

TEST_F(RunnerEndToEnd, RunAllStopsAScriptThatRunsPastTheTimeLimit)
{
    m_server.setReply("/a", TestReply::ok(rss({ "A1" })));
    std::string folder = path("tesks");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    write("tesks/a.tesk", feedTesk(m_server.url("/a")));
    write("tesks/loops.tesk", scriptTesk("function onRefresh () { while (true) { } }"));

    RunnerResult result = runRunner({ "run-all", folder, "--timeout", "1" }, std::chrono::seconds(60));
    ASSERT_TRUE(result.exitCode) << "run-all did not end";
    EXPECT_EQ(*result.exitCode, 1);
    std::vector<std::string> lines = result.lines();
    // There is a.tesk, then loops.tesk, then the summary. The timed-out refresh makes run-all exit
    // 1.
    ASSERT_EQ(lines.size(), 3u) << result.output;
    EXPECT_EQ(field(lines[0], "refresh"), "{\"job\":\"Refresh\",\"kind\":\"Boolean\",\"value\":true}");
    EXPECT_EQ(field(lines[1], "refresh"),
        "{\"job\":\"Refresh\",\"kind\":\"None\",\"value\":null,\"timedout\":true}");
    EXPECT_NE(
        result.errors.find("loops.tesk: stopped: the script ran longer than 1 seconds"), std::string::npos)
        << result.errors;
}

}
