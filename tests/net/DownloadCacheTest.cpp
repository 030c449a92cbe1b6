#include "net/DownloadCache.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "text/TextBuffer.h"

namespace {

std::vector<std::string> filesIn(const TemporaryFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string nameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string indexEntry(const std::string& file, const std::string& source, uint32_t date)
{
    return "\t<item>\r\n\t\t<file>" + file + "</file>\r\n\t\t<source>" + source + "</source>\r\n\t\t<date>"
        + std::to_string(date) + "</date>\r\n\t</item>\r\n";
}

uint32_t now()
{
    return uint32_t(std::time(nullptr));
}

TEST(DownloadCache, StoreWritesTheDataFileAndTheIndexLayout)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    const std::string key = "http://news.test/feed?a=1&b=<2>";

    ASSERT_TRUE(cache.store(key, std::string_view("bytes\0more", 10)));

    ASSERT_EQ(cache.entries().size(), 1u);
    const DownloadCache::Entry entry = cache.entries()[0];
    EXPECT_EQ(entry.source, key);
    EXPECT_TRUE(std::regex_match(nameOf(entry.file), std::regex("[0-9A-Za-z]{8}\\.dat")));
    EXPECT_EQ(entry.file, folder.path() + "/" + nameOf(entry.file));
    EXPECT_EQ(folder.read(nameOf(entry.file)), std::string("bytes\0more", 10));
    // The key goes into the index as it stands, "&" and "<" included.
    EXPECT_EQ(
        folder.read("cache.xml"), "<cache>\r\n" + indexEntry(entry.file, key, entry.date) + "\t\r\n</cache>");
    std::vector<std::string> expected { nameOf(entry.file), "cache.xml" };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(folder), expected);
}

TEST(DownloadCache, AnEmptyCacheWritesAnEmptyIndex)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path() + "/");
    ASSERT_TRUE(cache.saveIndex());
    EXPECT_EQ(folder.read("cache.xml"), "<cache>\r\n\t\r\n</cache>");
}

TEST(DownloadCache, StoringAKeyAgainKeepsTheFirstDataAndTouchesNothing)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    ASSERT_TRUE(cache.store("k", "first"));
    const std::string index = folder.read("cache.xml");
    const auto files = filesIn(folder);

    EXPECT_FALSE(cache.store("k", "second"));

    EXPECT_EQ(folder.read("cache.xml"), index);
    EXPECT_EQ(filesIn(folder), files);
    EXPECT_EQ(cache.lookup("k")->toString(), "first");
    // Keys are compared exactly.
    EXPECT_FALSE(cache.lookup("K"));
}

TEST(DownloadCache, FileNamesAreNewEveryTime)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(cache.store("key" + std::to_string(i), "x"));
    EXPECT_EQ(filesIn(folder).size(), 51u);
}

TEST(DownloadCache, AnEmptyBodyIsStoredAndLooksUpAsLengthZero)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    ASSERT_TRUE(cache.store("empty", ""));
    EXPECT_EQ(folder.read(nameOf(cache.entries()[0].file)), "");
    std::optional<TextBuffer> hit = cache.lookup("empty");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->length(), 0);
}

TEST(DownloadCache, AnEmptyCachedBodyIsFetchedEveryTimeAndNeverStoredAgain)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    HttpTestServer server([](const RecordedRequest&) { return TestReply::ok(""); });
    const HttpClient client { &testCurl() };

    for (int i = 0; i < 3; ++i) {
        FetchResult result = client.fetch(server.url("/empty"), std::nullopt, std::nullopt, &cache, nullptr);
        ASSERT_TRUE(result.body);
        EXPECT_EQ(result.body->length(), 0);
    }
    EXPECT_EQ(server.hits(), 3);
    EXPECT_EQ(cache.entries().size(), 1u);
}

TEST(DownloadCache, LookupRefreshesTheDateInMemoryOnly)
{
    TemporaryFolder folder;
    folder.write("AAAAAAAA.dat", "data");
    folder.write(
        "cache.xml", "<cache>\r\n" + indexEntry(folder.file("AAAAAAAA.dat"), "k", 1000) + "\t\r\n</cache>");
    DownloadCache cache(folder.path());
    cache.load();
    const std::string index = folder.read("cache.xml");

    EXPECT_EQ(cache.lookup("k")->toString(), "data");

    EXPECT_GE(cache.entries()[0].date, now() - 5);
    EXPECT_EQ(folder.read("cache.xml"), index);
}

TEST(DownloadCache, LoadingSkipsIncompleteEntriesAndMovesFutureDatesToNow)
{
    TemporaryFolder folder;
    const std::string good = folder.file("Good0001.dat");
    folder.write("Good0001.dat", "one");
    folder.write("Good0002.dat", "two");
    const std::string index = "<cache>\r\n" + indexEntry(good, "  http://a.test/one \t", 1000)
        + "\t<item>\r\n\t\t<file>" + folder.file("Good0002.dat")
        + "</file>\r\n\t\t<date>5</date>\r\n\t</item>\r\n"
        + "\t<item>\r\n\t\t<source>http://a.test/nofile</source>\r\n\t</item>\r\n"
        + indexEntry(folder.file("Good0002.dat"), "http://a.test/future", 4000000000u)
        + "\t<other>x</other>\r\n" + indexEntry(good, "http://a.test/after-other", 7) + "\t\r\n</cache>";
    folder.write("cache.xml", index);

    DownloadCache cache(folder.path());
    cache.load();

    std::vector<DownloadCache::Entry> entries = cache.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].source, "http://a.test/one");
    EXPECT_EQ(entries[0].file, good);
    EXPECT_EQ(entries[0].date, 1000u);
    EXPECT_EQ(entries[1].source, "http://a.test/future");
    EXPECT_LE(entries[1].date, now());
    EXPECT_GE(entries[1].date, now() - 5);
    EXPECT_EQ(cache.lookup("http://a.test/one")->toString(), "one");
}

TEST(DownloadCache, FilesOutsideTheCacheFolderAreNeverReadOrDeleted)
{
    TemporaryFolder outside;
    outside.write("precious.txt", "keep me");
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.file("sub"));
    folder.write("sub/inner.dat", "inner");
    folder.write("victim.dat", "victim");
    std::filesystem::create_symlink(outside.file("precious.txt"), folder.file("Link0000.dat"));
    const std::string index = "<cache>\r\n" + indexEntry(outside.file("precious.txt"), "a", 1)
        + indexEntry(folder.path() + "/../" + nameOf(outside.path()) + "/precious.txt", "b", 1)
        + indexEntry(folder.file("sub/inner.dat"), "c", 1) + indexEntry(folder.file("cache.xml"), "d", 1)
        + indexEntry("victim.dat", "e", 1) + indexEntry(folder.file("Link0000.dat"), "f", 1)
        + "\t\r\n</cache>";
    folder.write("cache.xml", index);

    DownloadCache cache(folder.path());
    cache.load();
    for (const char* key : { "a", "b", "c", "d", "e", "f" })
        EXPECT_FALSE(cache.lookup(key)) << key;
    cache.purgeAll();

    EXPECT_EQ(outside.read("precious.txt"), "keep me");
    EXPECT_EQ(folder.read("sub/inner.dat"), "inner");
    EXPECT_EQ(folder.read("victim.dat"), "victim");
    EXPECT_TRUE(folder.exists("cache.xml"));
}

TEST(DownloadCache, UnreadableOrMissingIndexStartsEmpty)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    cache.load();
    EXPECT_TRUE(cache.entries().empty());
    folder.write("cache.xml", "");
    cache.load();
    EXPECT_TRUE(cache.entries().empty());
    folder.write("cache.xml", "not markup at all");
    cache.load();
    EXPECT_TRUE(cache.entries().empty());
}

TEST(DownloadCache, RemoveDeletesTheFileAndThenTheEntry)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    cache.store("k", "data");
    const std::string file = cache.entries()[0].file;

    EXPECT_TRUE(cache.remove("k"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(cache.entries().empty());
    EXPECT_FALSE(cache.remove("k"));
}

TEST(DownloadCache, AnEntryWhoseFileIsGoneStaysAndIsNeverStoredAgainUntilPurged)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    cache.store("k", "data");
    std::filesystem::remove(cache.entries()[0].file);

    EXPECT_FALSE(cache.lookup("k"));
    EXPECT_FALSE(cache.remove("k"));
    EXPECT_EQ(cache.entries().size(), 1u);
    EXPECT_FALSE(cache.store("k", "new"));

    cache.purgeAll();
    EXPECT_TRUE(cache.entries().empty());
    EXPECT_TRUE(cache.store("k", "new"));
    EXPECT_EQ(cache.lookup("k")->toString(), "new");
}

TEST(DownloadCache, PurgeAllDeletesEveryFileButLeavesTheIndex)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    cache.store("a", "1");
    cache.store("b", "2");
    const std::string index = folder.read("cache.xml");

    cache.purgeAll();

    EXPECT_TRUE(cache.entries().empty());
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({ "cache.xml" }));
    EXPECT_EQ(folder.read("cache.xml"), index);
}

TEST(DownloadCache, EntriesSurviveARestart)
{
    TemporaryFolder folder;
    {
        DownloadCache cache(folder.path());
        cache.store("http://a.test/x", "payload");
    }
    DownloadCache reopened(folder.path());
    reopened.load();
    EXPECT_EQ(reopened.lookup("http://a.test/x")->toString(), "payload");
}

TEST(DownloadCache, OpenMakesAMissingFolderAndReadsTheIndexThere)
{
    TemporaryFolder root;
    const std::string folder = root.file("cache/");
    std::unique_ptr<DownloadCache> first = DownloadCache::open(folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(first->entries().empty());
    EXPECT_TRUE(first->store("k", "v"));
    std::unique_ptr<DownloadCache> second = DownloadCache::open(folder);
    ASSERT_EQ(second->entries().size(), 1u);
    EXPECT_EQ(second->lookup("k")->toString(), "v");
}

}
