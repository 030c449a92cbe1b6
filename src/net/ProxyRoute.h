#pragma once

#include <optional>
#include <string>
#include <string_view>

struct NetworkSettings;

// Which proxy, if any, a request to a host goes through, decided from the connection
// settings (and, in the system mode, from the proxy environment variables).
struct ProxyRoute
{
    std::string address; // as libcurl takes it; empty for a direct connection
    std::optional<std::string> user; // credentials of the named proxy, when enabled
    std::optional<std::string> password;

    bool isDirect() const { return address.empty(); }

    // scheme is "http", "https" or "ftp"; host is compared with no_proxy in the system mode.
    static ProxyRoute choose(const NetworkSettings&, std::string_view scheme, std::string_view host);
};
