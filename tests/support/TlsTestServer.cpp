/*
 * Starts a loopback HTTPS server by running the openssl program twice. runQuietly makes the
 * certificate in the temporary folder and waits for it to finish. The constructor then forks
 * s_server on port 0, with its standard output on a pipe, and reads the pipe until the listening
 * line names the port. m_port stays 0 if any step fails, and the destructor stops and reaps the
 * server only when a fork happened.
 */
#include "support/TlsTestServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a program with arguments in folder, its output discarded; true when it exits with 0.
bool runQuietly(const std::string& folder, const char* const* arguments)
{
    // A failed fork gives -1, which the return test below turns into false. Exit code 127 marks a
    // child that could not change folder or start the program.
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execvp(arguments[0], const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

}

TlsTestServer::TlsTestServer()
{
    const char* const makeCertificate[] = { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
        "-keyout", "key.pem", "-out", "certificate.pem", "-days", "2", "-subj", "/CN=localhost", "-addext",
        "subjectAltName=IP:127.0.0.1,DNS:localhost", nullptr };
    // If the certificate is not made, the constructor returns with m_port still 0, so ok() reports
    // the failure.
    if (!runQuietly(m_folder.path(), makeCertificate))
        return;

    int output[2];
    if (::pipe(output) != 0)
        return;
    m_process = ::fork();
    if (m_process == 0) {
        ::close(output[0]);
        ::dup2(output[1], STDOUT_FILENO);
        std::freopen("/dev/null", "w", stderr);
        if (::chdir(m_folder.path().c_str()) != 0)
            ::_exit(127);
        ::execlp("openssl", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", "certificate.pem",
            "-key", "key.pem", "-WWW", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    // s_server announces "ACCEPT 127.0.0.1:<port>" once it listens.
    std::string announced;
    char buffer[256];
    // Up to 200 polls of 100 ms, about 20 seconds. While "ACCEPT" is missing, its position is
    // npos, so the newline search also yields npos and the loop keeps waiting. A read of 0 means
    // s_server closed its output.
    for (int waited = 0; waited < 200 && announced.find('\n', announced.find("ACCEPT")) == std::string::npos;
         ++waited) {
        pollfd entry { output[0], POLLIN, 0 };
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        announced.append(buffer, size_t(got));
    }
    ::close(output[0]);
    size_t accept = announced.find("ACCEPT");
    size_t colon = accept == std::string::npos ? std::string::npos : announced.find(':', accept);
    if (colon != std::string::npos)
        m_port = unsigned(std::strtoul(announced.c_str() + colon + 1, nullptr, 10));
}

TlsTestServer::~TlsTestServer()
{
    // m_process is positive only after a successful fork, so a server that never started is not
    // signalled.
    if (m_process > 0) {
        ::kill(m_process, SIGTERM);
        ::waitpid(m_process, nullptr, 0);
    }
}

std::string TlsTestServer::url(std::string_view path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}
