/*
 * Exercises the helpers of core/Files.h on real files in a fresh TemporaryFolder per test:
 * whole-file reads and writes, creating, listing, matching and deleting, copying, path
 * normalisation and desktop shortcuts. POSIX calls such as ftruncate, mkfifo, symlink and chmod
 * set up the awkward cases, and stat or lstat checks modes and link types afterwards. The tables
 * pin exact boundaries, such as the last size the standard limit still reads.
 */
#include "core/Files.h"

#include "CoreTestSupport.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sparse file of the given size: no disk blocks for the hole.
void makeSparseFile(const std::string& path, off_t size)
{
    // ftruncate grows the empty file without writing, so even the largest case takes no disk
    // space; an ASSERT failing in this void helper only returns from it, and the caller carries
    // on.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

}

TEST(ReadWholeFile, SizeLimitsDecideWhetherTheFileIsRead)
{
    TemporaryFolder folder;
    struct Case
    {
        off_t size;
        FileSizeLimit limit;
        bool read;
    };
    // Under the standard limit 20'971'519 bytes are read and 20'971'520 refused, which places the
    // boundary between them; an empty file is refused under either limit.
    const Case cases[] = {
        { 0, FileSizeLimit::Standard, false },
        { 1, FileSizeLimit::Standard, true },
        { 20'971'519, FileSizeLimit::Standard, true },
        { 20'971'520, FileSizeLimit::Standard, false },
        { 0, FileSizeLimit::None, false },
        { 20'971'520, FileSizeLimit::None, true },
    };
    for (const Case& c : cases) {
        std::string path = folder.file("file");
        makeSparseFile(path, c.size);
        TextBuffer buffer("untouched");
        bool read = readWholeFile(path, buffer, c.limit);
        EXPECT_EQ(read, c.read) << c.size;
        if (read) {
            EXPECT_EQ(buffer.length(), c.size);
            // A successful read leaves two zero bytes past the length, which the test reads
            // through data().
            EXPECT_EQ(buffer.data()[buffer.length()], '\0');
            EXPECT_EQ(buffer.data()[buffer.length() + 1], '\0');
        } else {
            EXPECT_EQ(buffer.view(), "untouched") << "a refused file leaves the buffer alone";
        }
    }
}

TEST(ReadWholeFile, MissingFilesFoldersAndPipesFail)
{
    TemporaryFolder folder;
    TextBuffer buffer;
    EXPECT_FALSE(readWholeFile(folder.file("missing"), buffer));
    EXPECT_FALSE(readWholeFile(folder.path(), buffer));
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    // A blocking open of a FIFO with no writer waits for one, so a reader that did not refuse
    // pipes first would hang here.
    EXPECT_FALSE(readWholeFile(folder.file("pipe"), buffer)) << "must neither block nor read a pipe";
}

TEST(WriteWholeFile, WritesFolderPlusNameAndReplacesAnOldFile)
{
    TemporaryFolder folder;
    std::string base = folder.path() + "/";
    ASSERT_TRUE(writeWholeFile(base, "a.txt", "first version", 13));
    ASSERT_TRUE(writeWholeFile(base, "a.txt", "second", 6));
    EXPECT_EQ(readFile(folder.file("a.txt")), "second");
    // A zero length or a null data pointer is refused before any file is made.
    EXPECT_FALSE(writeWholeFile(base, "b.txt", "x", 0));
    EXPECT_FALSE(writeWholeFile(base, "b.txt", nullptr, 4));
    EXPECT_FALSE(fileExists(folder.file("b.txt")));
    // Folder and name are joined as given, which is why every folder here ends in a slash; this
    // folder does not exist.
    EXPECT_FALSE(writeWholeFile(folder.file("no-such-folder/"), "c.txt", "x", 1));
    std::vector<std::string> names;
    listFiles(folder.path(), "*", names);
    EXPECT_EQ(names, std::vector<std::string> { "a.txt" }) << "no temporary file is left behind";
}

TEST(WriteWholeFile, KeepsTheReplacedFilesModeAndWritesThroughALink)
{
    TemporaryFolder folder;
    std::string base = folder.path() + "/";
    writeFile(folder.file("real.txt"), "old");
    ASSERT_EQ(::chmod(folder.file("real.txt").c_str(), 0640), 0);
    ASSERT_EQ(::symlink(folder.file("real.txt").c_str(), folder.file("link.txt").c_str()), 0);

    // Writing through the link must leave link.txt a symbolic link and change real.txt in place,
    // still with mode 0640.
    ASSERT_TRUE(writeWholeFile(base, "link.txt", "new", 3));

    struct stat info
    {
    };
    ASSERT_EQ(::lstat(folder.file("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(folder.file("real.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(readFile(folder.file("real.txt")), "new");
}

TEST(CreateFolders, CreatesEveryMissingFolderAlongThePath)
{
    TemporaryFolder folder;
    ASSERT_TRUE(createFolders(folder.file("a")));
    EXPECT_TRUE(createFolders(folder.file("a/b/c")));
    EXPECT_TRUE(folderExists(folder.file("a/b")));
    EXPECT_TRUE(folderExists(folder.file("a/b/c")));
    EXPECT_TRUE(createFolders(folder.file("a/b/c"))) << "an existing folder is fine";
    EXPECT_TRUE(createFolders(folder.file("x/y/")));
    EXPECT_FALSE(createFolders("/a"));
    writeFile(folder.file("file"), "x");
    EXPECT_FALSE(createFolders(folder.file("file/sub")));
    EXPECT_FALSE(folderExists(folder.file("file")));
}

TEST(ListFiles, LowerCasesNamesAndKeepsThoseContainingThePatternTail)
{
    TemporaryFolder folder;
    for (const char* name : { "News.TESK", "old.tesk.bak", "weather.tesk", "notes.txt", ".hidden.tesk" })
        writeFile(folder.file(name), "x");
    std::vector<std::string> names;
    EXPECT_TRUE(listFiles(folder.path(), "*.tesk", names));
    std::sort(names.begin(), names.end());
    // Names come back lower-cased, News.TESK as news.tesk; a leading dot does not hide
    // .hidden.tesk, and old.tesk.bak does not end in .tesk.
    EXPECT_EQ(names, (std::vector<std::string> { ".hidden.tesk", "news.tesk", "weather.tesk" }));

    std::vector<std::string> none;
    EXPECT_FALSE(listFiles(folder.path(), "*.skin", none));
    EXPECT_FALSE(listFiles(folder.file("missing"), "*.tesk", none));
    EXPECT_TRUE(none.empty());
}

TEST(Wildcards, MatchWholeNamesWithoutRegardToCase)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Whole names are matched: ? takes one character, and * takes any run, even an empty one. In
    // a*b*c against aXbYbZc, the first * takes X and the second takes YbZ before the final c;
    // aXbYbZ has no closing c.
    const Case cases[] = {
        { "*.tesk", "news.tesk", true },
        { "*.tesk", "News.TESK", true },
        { "*.tesk", "old.tesk.bak", false },
        { "*", "", true },
        { "?.skin", "a.skin", true },
        { "?.skin", "ab.skin", false },
        { "a*b*c", "aXbYbZc", true },
        { "a*b*c", "aXbYbZ", false },
        { "news", "news", true },
        { "news", "newsy", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(FileExists, FindsNamesAndWildcardMatches)
{
    TemporaryFolder folder;
    writeFile(folder.file("cache.xml"), "x");
    EXPECT_TRUE(fileExists(folder.file("cache.xml")));
    // Only the last part of the path is a wildcard, matched without regard to case.
    EXPECT_TRUE(fileExists(folder.file("*.XML")));
    EXPECT_FALSE(fileExists(folder.file("*.dat")));
    EXPECT_FALSE(fileExists(folder.file("missing")));
    EXPECT_TRUE(deleteFile(folder.file("cache.xml")));
    EXPECT_FALSE(deleteFile(folder.file("cache.xml")));
}

TEST(DeleteFiles, DeletesMatchingFilesRecursivelyAndNeverFollowsFolderLinks)
{
    TemporaryFolder folder, outside;
    std::string root = folder.file("root");
    ASSERT_TRUE(createFolders(root + "/sub/deeper"));
    for (const char* name : { "a.dat", "b.txt", "noext", ".keep", "sub/c.dat", "sub/deeper/d" })
        writeFile(root + "/" + name, "x");
    writeFile(outside.file("precious"), "x");
    // The link leads to a folder outside root, and precious must survive the recursive delete, so
    // the walk must not descend through it.
    ASSERT_EQ(::symlink(outside.path().c_str(), (root + "/link").c_str()), 0);

    EXPECT_TRUE(deleteFiles(root, "*.dat"));
    EXPECT_FALSE(fileExists(root + "/a.dat"));
    EXPECT_TRUE(fileExists(root + "/b.txt"));
    EXPECT_TRUE(fileExists(root + "/sub/c.dat")) << "without recursion sub-folders stay";

    // Recursing with *.*, which also matches noext, removes everything but .keep; sub and deeper
    // go as well, while RemoveFolder::No keeps root.
    EXPECT_TRUE(deleteFiles(root, "*.*", Recurse::Yes, RemoveFolder::No));
    EXPECT_FALSE(fileExists(root + "/noext")) << "*.* matches names without a dot";
    EXPECT_FALSE(folderExists(root + "/sub"));
    EXPECT_TRUE(fileExists(root + "/.keep"));
    EXPECT_TRUE(fileExists(outside.file("precious")));
    EXPECT_TRUE(folderExists(root));

    ASSERT_TRUE(deleteFile(root + "/.keep"));
    // With .keep gone, root is empty and RemoveFolder::Yes removes it.
    EXPECT_TRUE(deleteFiles(root, "*.*", Recurse::No, RemoveFolder::Yes));
    EXPECT_FALSE(folderExists(root));
}

TEST(RemoveFolder, RemovesOnlyEmptyFolders)
{
    TemporaryFolder folder;
    ASSERT_TRUE(createFolders(folder.file("full/empty")));
    writeFile(folder.file("full/file"), "x");
    EXPECT_FALSE(removeFolder(folder.file("full")));
    EXPECT_TRUE(removeFolder(folder.file("full/empty")));
}

TEST(CopyFile, OverwritesADifferentDestinationAndRenamesOnCollisionWithItself)
{
    TemporaryFolder folder;
    ASSERT_TRUE(createFolders(folder.file("mytesks")));
    writeFile(folder.file("news.tesk"), "new content");
    writeFile(folder.file("mytesks/news.tesk"), "old content");
    EXPECT_TRUE(copyFile(folder.file("news.tesk"), folder.file("mytesks/news.tesk")));
    EXPECT_EQ(readFile(folder.file("mytesks/news.tesk")), "new content");

    // mytesks/./news.tesk is the source itself, so rather than copying onto itself copyFile writes
    // news (2).tesk, and the next self-copy news (3).tesk, leaving the original as it was.
    EXPECT_TRUE(copyFile(folder.file("mytesks/news.tesk"), folder.file("mytesks/./news.tesk")));
    EXPECT_EQ(readFile(folder.file("mytesks/news (2).tesk")), "new content");
    EXPECT_TRUE(copyFile(folder.file("mytesks/news.tesk"), folder.file("mytesks/news.tesk")));
    EXPECT_TRUE(fileExists(folder.file("mytesks/news (3).tesk")));
    EXPECT_EQ(readFile(folder.file("mytesks/news.tesk")), "new content");

    ASSERT_EQ(::chmod(folder.file("news.tesk").c_str(), 0604), 0);
    EXPECT_TRUE(copyFile(folder.file("news.tesk"), folder.file("mytesks/news.tesk")));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(folder.file("mytesks/news.tesk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u) << "a copy keeps its source's mode";

    EXPECT_FALSE(copyFile(folder.file("missing.tesk"), folder.file("mytesks/missing.tesk")));
    EXPECT_FALSE(copyFile(folder.file("mytesks"), folder.file("copy"))) << "folders are not copied";
}

TEST(FullPath, NormalisesAndSplitsIntoFolderAndFile)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* file;
    };
    // Dot segments resolve, so .. drops ann, and doubled slashes collapse. The folder keeps a
    // trailing slash, a path ending in a slash gives an empty file, and /.. stays at /.
    const Case cases[] = {
        { "/home/ann/news.tesk", "/home/ann/", "news.tesk" },
        { "/home/ann/../bob/./news.tesk", "/home/bob/", "news.tesk" },
        { "/home/ann/", "/home/ann/", "" },
        { "/..", "/", "" },
        { "/a//b", "/a/", "b" },
    };
    for (const Case& c : cases) {
        FullPath full = fullPath(c.path);
        EXPECT_TRUE(full.valid);
        EXPECT_EQ(full.folder, c.folder) << c.path;
        EXPECT_EQ(full.file, c.file) << c.path;
    }
    FullPath relative = fullPath("news.tesk");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // A relative name resolves against the working directory, with a slash added unless that
    // directory is / itself.
    EXPECT_EQ(relative.folder, std::string(cwd) + (std::string(cwd) == "/" ? "" : "/"));
    EXPECT_EQ(relative.file, "news.tesk");
    EXPECT_FALSE(fullPath("").valid);
}

TEST(CreateShortcut, WritesADesktopEntryThatStartsTheTarget)
{
    TemporaryFolder folder;
    ASSERT_TRUE(
        createShortcut("/opt/my apps/nimbrel", "/UNINSTALL", folder.file("Uninstall Nimbrel.desktop")));
    std::string entry = readFile(folder.file("Uninstall Nimbrel.desktop"));
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Uninstall Nimbrel\n"), std::string::npos);
    // The target path holds a blank, so Exec quotes it while the argument stays bare; Name is the
    // shortcut's file name without .desktop.
    EXPECT_NE(entry.find("\nExec=\"/opt/my apps/nimbrel\" /UNINSTALL\n"), std::string::npos);
}
