/*
 * Tests single-instance control. SingleInstanceGuard holds a per-name lock in a folder private to
 * the user. InstanceServer listens on a Unix socket for the codes that sendInstanceRequest sends
 * from a second start. The fixture gives each test a QCoreApplication and a temporary folder.
 * Codes reach the server's callback only while the event loop runs, so tests run it with
 * runLoopUntil until the expected codes are in.
 */
#include "core/InstanceChannel.h"
#include "core/SingleInstanceGuard.h"

#include "CoreTestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the event loop until the predicate holds or 30 s have passed.
bool runLoopUntil(const std::function<bool()>& done)
{
    QTimer poll;
    poll.setInterval(5);
    // Polling every 5 ms lets the loop serve the socket between checks; the 30 s timer exits so a
    // lost request fails instead of hanging, and the final done() decides the result either way.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            QCoreApplication::exit(0);
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    poll.start();
    limit.start(30'000);
    QCoreApplication::exec();
    return done();
}

class InstanceTest : public ::testing::Test
{
protected:
    int m_argc { 1 };
    char m_name[10] = "core_test";
    char* m_argv[2] = { m_name, nullptr };
    QCoreApplication m_application { m_argc, m_argv };
    TemporaryFolder m_folder;
};

}

TEST_F(InstanceTest, OneGuardOwnsTheInstanceUntilItReleasesIt)
{
    ::chmod(m_folder.path().c_str(), 0700);
    SingleInstanceGuard first("VarnholdNimbrel-ann", m_folder.path());
    SingleInstanceGuard second("VarnholdNimbrel-ann", m_folder.path());
    SingleInstanceGuard otherUser("VarnholdNimbrel-bob", m_folder.path());
    // The owner may acquire again, a second guard of the same name is refused, another name is
    // independent, and after release the second guard succeeds.
    EXPECT_TRUE(first.acquire());
    EXPECT_TRUE(first.acquire()) << "asking again while owning";
    EXPECT_TRUE(first.isHeld());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(otherUser.acquire()) << "another instance name is another instance";
    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_TRUE(second.acquire());
    EXPECT_EQ(second.lockPath(), m_folder.path() + "/VarnholdNimbrel-ann.lock");
    EXPECT_EQ(second.socketPath(), m_folder.path() + "/VarnholdNimbrel-ann.socket");
}

TEST_F(InstanceTest, TheInstanceFolderIsPrivateToTheUser)
{
    {
        ::chmod(m_folder.path().c_str(), 0700);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", m_folder.path());
        EXPECT_EQ(SingleInstanceGuard::instanceFolder(), m_folder.path());
    }
    {
        // A runtime folder that others may enter is not used.
        ::chmod(m_folder.path().c_str(), 0755);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", m_folder.path());
        std::optional<std::string> folder = SingleInstanceGuard::instanceFolder();
        ASSERT_TRUE(folder);
        // A runtime folder that others may enter is passed over for one under /tmp named after the
        // effective user id. lstat checks that it is a real folder, not a link, with mode 0700 and
        // owned by that user.
        EXPECT_EQ(*folder, "/tmp/nimbrel-" + std::to_string(::geteuid()));
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
}

TEST_F(InstanceTest, TheServerReceivesTheRequestCodesOfSecondStarts)
{
    std::vector<int> received;
    InstanceServer server(m_folder.file("test.socket"), [&](int code) { received.push_back(code); });
    ASSERT_TRUE(server.listen());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(m_folder.file("test.socket").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(sendInstanceRequest(m_folder.file("test.socket"), InstanceRequest::Show));
    EXPECT_TRUE(sendInstanceRequest(m_folder.file("test.socket"), InstanceRequest::Uninstall));
    EXPECT_TRUE(runLoopUntil([&] { return received.size() >= 2; }));
    // Show arrives as 1419 and Uninstall as 1416, in sending order.
    EXPECT_EQ(received, (std::vector<int> { 1419, 1416 }));

    server.close();
    EXPECT_FALSE(sendInstanceRequest(m_folder.file("test.socket"), InstanceRequest::Show))
        << "with nobody listening the request is lost, and the sender does not wait";
}

TEST_F(InstanceTest, AnEndingServerLeavesTheSocketOfTheInstanceThatFollowedIt)
{
    // The quit sequence releases the instance before the loop ends: the next instance may
    // listen at the path while the ending one has yet to close.
    const std::string path = m_folder.file("test.socket");
    std::vector<int> first;
    std::vector<int> next;
    auto ending = std::make_unique<InstanceServer>(path, [&](int code) { first.push_back(code); });
    ASSERT_TRUE(ending->listen());
    InstanceServer following(path, [&](int code) { next.push_back(code); });
    ASSERT_TRUE(following.listen());
    // The ending server goes after the next has bound the same path; its teardown must not remove
    // that socket, or the request below would fail.
    ending.reset();

    EXPECT_TRUE(sendInstanceRequest(path, InstanceRequest::Show));
    EXPECT_TRUE(runLoopUntil([&] { return !next.empty(); }));
    EXPECT_EQ(next, (std::vector<int> { 1419 }));
    EXPECT_TRUE(first.empty());
}

TEST_F(InstanceTest, MalformedRequestsAreIgnored)
{
    std::vector<int> received;
    InstanceServer server(m_folder.file("test.socket"), [&](int code) { received.push_back(code); });
    ASSERT_TRUE(server.listen());
    // Each malformed text is written on its own connection: words, an empty line, a number too
    // long for an int and a negative one. The later Show proves the server still works and that
    // none of them gave a code.
    for (std::string_view text : { "hello\n", "\n", "14191419141914191419\n", "-5\n" }) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::string path = m_folder.file("test.socket");
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    sendInstanceRequest(m_folder.file("test.socket"), InstanceRequest::Show);
    EXPECT_TRUE(runLoopUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int> { 1419 });
}

TEST_F(InstanceTest, ARequestFromAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // A folder anyone may enter, so that only the peer check stands in the way.
    ::chmod(m_folder.path().c_str(), 0777);
    std::vector<int> received;
    std::string path = m_folder.file("test.socket");
    InstanceServer server(path, [&](int code) { received.push_back(code); });
    ASSERT_TRUE(server.listen());
    ::chmod(path.c_str(), 0666);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped before the user, since after setuid the child could no longer
        // change it; exit 2 marks that failure and 3 a failed send.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(sendInstanceRequest(path, InstanceRequest::Uninstall) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child's connect and write succeeded, so the refusal has to happen on the server's side.
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could connect and write";

    // Our own request comes after the refused one; only it arrives.
    ASSERT_TRUE(sendInstanceRequest(path, InstanceRequest::Show));
    EXPECT_TRUE(runLoopUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int> { 1419 });
}
