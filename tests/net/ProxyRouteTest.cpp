/*
 * Checks ProxyRoute::choose, which picks the proxy address for a request. It draws on the
 * NetworkSettings mode, the named proxy fields, the scheme and host and, in the system mode, the
 * proxy environment variables. A table of cases runs as named parameterized tests: each sets the
 * lower-case variables, clears the upper-case ones and expects an empty address for a direct
 * route. Further tests cover when proxy credentials are attached and how stored mode numbers map
 * to modes.
 */
#include "net/ProxyRoute.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "net/NetworkSettings.h"

namespace {

// One row of the table: the settings to apply, the environment values, the request's scheme and
// host, and the expected address.
struct RouteCase
{
    const char* name;
    ConnectionMode mode;
    const char* proxyAddress;
    uint16_t proxyPort;
    const char* httpProxy; // environment, for the system mode
    const char* httpsProxy;
    const char* allProxy;
    const char* noProxy;
    const char* scheme;
    const char* host;
    const char* expected; // empty: direct
};

// Lets gtest print a case by its name when a test fails, rather than dumping its bytes.
void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}


// The named rows show four rules. A bare host gets the port appended, a port replaces one already
// in the address, port 0 becomes 80, and no address means direct. The no_proxy rows show host
// matching without regard to case and dot-prefixed entries covering subdomains. They also show
// that a plain suffix does not match, that "*" matches anything and that ports in entries are
// ignored.
const RouteCase routeCases[] = {
    { "DirectIgnoresTheEnvironment", ConnectionMode::Direct, "", 0, "http://p:1", "", "", "", "http",
        "a.test", "" },
    { "NamedAddressTakesThePort", ConnectionMode::NamedProxy, "proxy.test", 3128, "", "", "", "", "http",
        "a.test", "http://proxy.test:3128" },
    { "NamedPortReplacesTheAddressesPort", ConnectionMode::NamedProxy, "http://proxy.test:9/", 8080, "", "",
        "", "", "https", "a.test", "http://proxy.test:8080/" },
    { "NamedPortZeroIsTheHttpPort", ConnectionMode::NamedProxy, "proxy.test", 0, "", "", "", "", "http",
        "a.test", "http://proxy.test:80" },
    { "NamedWithoutAddressIsDirect", ConnectionMode::NamedProxy, "", 8080, "http://p:1", "", "", "", "http",
        "a.test", "" },
    { "SystemHttp", ConnectionMode::System, "", 0, "http://p:1", "http://s:2", "", "", "http", "a.test",
        "http://p:1" },
    { "SystemHttps", ConnectionMode::System, "", 0, "http://p:1", "http://s:2", "", "", "https", "a.test",
        "http://s:2" },
    { "SystemFallsBackToAllProxy", ConnectionMode::System, "", 0, "", "", "socks5://all:3", "", "https",
        "a.test", "socks5://all:3" },
    { "SystemWithoutVariablesIsDirect", ConnectionMode::System, "", 0, "", "", "", "", "http", "a.test", "" },
    { "NoProxyNamesTheHost", ConnectionMode::System, "", 0, "http://p:1", "", "", "a.test", "http", "A.Test",
        "" },
    { "NoProxyCoversSubdomains", ConnectionMode::System, "", 0, "http://p:1", "", "", "x.org, .a.test",
        "http", "www.a.test", "" },
    { "NoProxyIsNotASuffixMatch", ConnectionMode::System, "", 0, "http://p:1", "", "", "a.test", "http",
        "xa.test", "http://p:1" },
    { "NoProxyStar", ConnectionMode::System, "", 0, "http://p:1", "", "", "*", "http", "anything", "" },
    { "NoProxyIgnoresPorts", ConnectionMode::System, "", 0, "http://p:1", "", "", "127.0.0.1:8080", "http",
        "127.0.0.1", "" },
};

class ProxyRouteTable : public testing::TestWithParam<RouteCase>
{
protected:
    // Clears both spellings of every variable after each case, so no value leaks into later tests
    // in the same process.
    void TearDown() override
    {
        for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                 "ALL_PROXY", "no_proxy", "NO_PROXY" })
            ::unsetenv(name);
    }
};

TEST_P(ProxyRouteTable, ChoosesTheRoute)
{
    const RouteCase& c = GetParam();
    // An empty string still sets a variable. The rows with empty values expect a direct route, so
    // an empty variable counts as unset.
    for (const char* name : { "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY" })
        ::unsetenv(name);
    ::setenv("http_proxy", c.httpProxy, 1);
    ::setenv("https_proxy", c.httpsProxy, 1);
    ::setenv("all_proxy", c.allProxy, 1);
    ::setenv("no_proxy", c.noProxy, 1);
    NetworkSettings settings;
    settings.mode = c.mode;
    settings.proxyAddress = c.proxyAddress;
    settings.proxyPort = c.proxyPort;

    ProxyRoute route = ProxyRoute::choose(settings, c.scheme, c.host);

    EXPECT_EQ(route.address, c.expected);
    // No row sets a proxy user, so no chosen route carries credentials.
    EXPECT_FALSE(route.user);
}

INSTANTIATE_TEST_SUITE_P(Routes, ProxyRouteTable, testing::ValuesIn(routeCases),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(ProxyRoute, CredentialsGoWithTheNamedProxyOnlyWhenEnabledAndAUserIsHeld)
{
    NetworkSettings settings;
    settings.mode = ConnectionMode::NamedProxy;
    settings.proxyAddress = "proxy.test";
    settings.proxyUser = "me";
    // A held user alone is not enough; authentication must also be switched on.
    EXPECT_FALSE(ProxyRoute::choose(settings, "http", "a.test").user);

    settings.proxyAuthentication = true;
    ProxyRoute route = ProxyRoute::choose(settings, "http", "a.test");
    EXPECT_EQ(route.user, "me");
    EXPECT_EQ(route.password, ""); // no password held: an empty one

    // Clearing the user drops the credentials even with authentication switched on.
    settings.proxyUser.clear();
    EXPECT_FALSE(ProxyRoute::choose(settings, "http", "a.test").user);
}

TEST(NetworkSettings, StoredModeValuesOtherThanOneAndTwoAreDirect)
{
    EXPECT_EQ(NetworkSettings::modeFromStored(1), ConnectionMode::System);
    EXPECT_EQ(NetworkSettings::modeFromStored(2), ConnectionMode::NamedProxy);
    // Any stored value other than 1 and 2, negative values included, falls back to a direct
    // connection.
    for (int64_t value : { 0, 3, 7, -1 })
        EXPECT_EQ(NetworkSettings::modeFromStored(value), ConnectionMode::Direct) << value;
}

}
