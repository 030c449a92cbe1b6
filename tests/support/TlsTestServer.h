#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "support/TemporaryFolder.h"

// A loopback HTTPS server for tests: makes a self-signed certificate for 127.0.0.1 and
// localhost with the openssl program, then serves the files of its own folder with
// "openssl s_server -WWW" on a free port. ok() is false when openssl is missing or failed.
class TlsTestServer
{
public:
    TlsTestServer();
    ~TlsTestServer();

    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    bool ok() const { return m_port != 0; }
    // The certificate (PEM) a client must trust to talk to this server.
    std::string certificateFile() const { return m_folder.file("certificate.pem"); }
    // "https://127.0.0.1:<port>" followed by path.
    std::string url(std::string_view path) const;
    // A file the server answers "GET /<name>" with.
    bool serve(std::string_view name, std::string_view content) const
    {
        return m_folder.write(name, content);
    }

private:
    TemporaryFolder m_folder;
    pid_t m_process { -1 };
    unsigned m_port { 0 };
};
