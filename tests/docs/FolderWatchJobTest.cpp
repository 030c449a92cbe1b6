/*
 * Tests FolderWatchJob: start returns a control for a watch that runs as a job on a pool with one
 * FolderWatch thread, and a counting listener records each folderChanged call. The tests check
 * that creating, renaming and deleting a file are each reported, that changes in a subfolder are
 * not, and that stop returns within a second and ends the calls. They also check that a missing
 * folder or a stop before any thread exists still ends the watch.
 */
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include "core/JobPool.h"
#include "docs/FolderWatchJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

class CountingListener final : public FolderWatchListener
{
public:
    void folderChanged() override { ++calls; }
    // Atomic because the watch thread increments it while the test thread reads it.
    std::atomic<int> calls { 0 };
};

class FolderWatch : public testing::Test
{
protected:
    FolderWatch()
        : pool(0)
    {
        pool.addThread(JobKind::FolderWatch);
    }

    TemporaryFolder folder;
    JobPool pool;
    CountingListener listener;
};

TEST_F(FolderWatch, ReportsCreatedRenamedAndDeletedFiles)
{
    auto control = FolderWatchJob::start(folder.path(), &listener, &pool);
    ASSERT_TRUE(control);
    // Waits for the watch to be running, so that the first write is not made before the watch
    // begins.
    ASSERT_TRUE(eventually([&] { return control->isWatching(); }));

    writeFile(folder.file("news.tesk"), "<tesk></tesk>");
    ASSERT_TRUE(eventually([&] { return listener.calls >= 1; }, std::chrono::seconds(2)));

    // Each step compares against the count just before it, since a single change may raise several
    // calls.
    int before = listener.calls;
    std::filesystem::rename(folder.file("news.tesk"), folder.file("weather.tesk"));
    ASSERT_TRUE(eventually([&] { return listener.calls > before; }, std::chrono::seconds(2)));

    before = listener.calls;
    std::remove((folder.file("weather.tesk")).c_str());
    ASSERT_TRUE(eventually([&] { return listener.calls > before; }, std::chrono::seconds(2)));

    auto start = std::chrono::steady_clock::now();
    control->stop();
    // stop must come back within a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(control->isWatching());

    // After stop, a new file and 300 ms of waiting must bring no call.
    before = listener.calls;
    writeFile(folder.file("late.tesk"), "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(listener.calls, before);
}

TEST_F(FolderWatch, ChangesInASubfolderAreNotReported)
{
    std::filesystem::create_directory(folder.file("sub"));
    auto control = FolderWatchJob::start(folder.path(), &listener, &pool);
    ASSERT_TRUE(eventually([&] { return control->isWatching(); }));
    // Written one level down; 300 ms with no call shows the watch covers only the folder itself.
    writeFile(folder.file("sub/inner.tesk"), "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(listener.calls, 0);
    control->stop();
}

TEST_F(FolderWatch, AMissingFolderEndsTheWatch)
{
    // start still returns a control for a folder that does not exist.
    auto control = FolderWatchJob::start(folder.file("missing"), &listener, &pool);
    ASSERT_TRUE(control);
    control->stop();
    EXPECT_FALSE(control->isWatching());
}

TEST(FolderWatchWithoutThreads, StoppingBeforeTheJobRanDoesNotWait)
{
    TemporaryFolder folder;
    CountingListener listener;
    JobPool pool(0);
    auto control = FolderWatchJob::start(folder.path(), &listener, &pool);
    ASSERT_TRUE(control);
    // No thread exists yet, so stop returns without waiting for the job.
    control->stop();
    // The job runs later, sees that it was stopped and deletes itself.
    pool.addThread(JobKind::FolderWatch);
    // waitingCount reaching 0 shows the job was taken off the queue.
    EXPECT_TRUE(eventually([&] { return pool.waitingCount() == 0; }));
    EXPECT_FALSE(control->isWatching());
}

}
