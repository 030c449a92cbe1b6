/*
 * Chooses a request's proxy from the connection settings. Direct leaves the address empty. The
 * system mode reads the scheme's proxy variable, then all_proxy, and drops the proxy when no_proxy
 * names the host. The named mode builds the address from the held proxy address and port, and adds
 * credentials when authentication is on and a user is held.
 */
#include "net/ProxyRoute.h"

#include <cstdlib>

#include "net/NetworkSettings.h"
#include "net/UrlParts.h"
#include "text/TextHelpers.h"

namespace {

std::string environment(const char* lowerName, const char* upperName)
{
    // The lowercase name wins unless it is unset or empty, and then the uppercase one is read; if
    // neither is set, the result is an empty string.
    const char* value = std::getenv(lowerName);
    if (!value || !*value)
        value = std::getenv(upperName);
    return value ? std::string(value) : std::string();
}

// no_proxy holds names separated by commas or blanks: "*" matches every host, a name
// matches itself and its subdomains (a leading "." or "*." is ignored), and a ":port"
// suffix is ignored.
bool bypassesProxy(std::string_view noProxy, std::string_view host)
{
    const std::string lowerHost = lowerCased(host);
    size_t position = 0;
    while (position < noProxy.size()) {
        size_t end = noProxy.find_first_of(", \t", position);
        if (end == std::string_view::npos)
            end = noProxy.size();
        std::string entry = lowerCased(noProxy.substr(position, end - position));
        // Steps past the separator; two separators in a row give an empty entry, which is passed
        // over below.
        position = end + 1;
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry.rfind("*.", 0) == 0)
            entry.erase(0, 2);
        else if (entry[0] == '.')
            entry.erase(0, 1);
        // Only an entry with exactly one colon loses its port, so an address such as ::1 is kept
        // whole.
        if (size_t colon = entry.rfind(':'); colon != std::string::npos && entry.find(':') == colon)
            entry.erase(colon);
        if (entry.empty())
            continue;
        if (lowerHost == entry)
            return true;
        // Subdomain match: for the entry example.com, the host a.example.com matches through the
        // dot before the suffix, but badexample.com does not.
        if (lowerHost.size() > entry.size()
            && lowerHost.compare(lowerHost.size() - entry.size(), entry.size(), entry) == 0
            && lowerHost[lowerHost.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

}

ProxyRoute ProxyRoute::choose(const NetworkSettings& settings, std::string_view scheme, std::string_view host)
{
    ProxyRoute route;
    switch (settings.mode) {
    case ConnectionMode::Direct:
        break;
    case ConnectionMode::System: {
        std::string address = scheme == "https" ? environment("https_proxy", "HTTPS_PROXY")
            : scheme == "ftp"                   ? environment("ftp_proxy", "FTP_PROXY")
                                                : environment("http_proxy", "HTTP_PROXY");
        if (address.empty())
            address = environment("all_proxy", "ALL_PROXY");
        if (!address.empty() && !bypassesProxy(environment("no_proxy", "NO_PROXY"), host))
            route.address = address;
        break;
    }
    case ConnectionMode::NamedProxy: {
        if (settings.proxyAddress.empty())
            break;
        UrlParts parts;
        // A proxy address that parses with a host gets the held port, which replaces any port in
        // the address; otherwise the address is passed on as held.
        if (parseUrl(settings.proxyAddress, parts) && parts.host && !parts.host->empty()) {
            parts.port = settings.proxyPort;
            // Port 0 is the default HTTP port, as for any other HTTP connection.
            if (parts.port == 0)
                parts.port = 80;
            route.address = urlToText(parts);
        } else {
            route.address = settings.proxyAddress;
        }
        if (settings.proxyAuthentication && !settings.proxyUser.empty()) {
            route.user = settings.proxyUser;
            route.password = settings.proxyPassword;
        }
        break;
    }
    }
    return route;
}
