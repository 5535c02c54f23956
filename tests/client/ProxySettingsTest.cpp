// The proxy server a system setting in WinHTTP's form names for a host (the user's Internet
// settings on Windows): which entry serves plain HTTP, its address and port, and the hosts its
// bypass list sends around it. The reading is shared by every platform, so it is tested here.
#include "client/http/ProxySettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zeltest {
namespace {

// The address is compared as the reading returns it, without the brackets that hold an IPv6
// address in the setting: "[fd00::1]:3128" is expected as host "fd00::1" and port 3128.
struct Expected {
  std::string host;
  std::int64_t port;
};

// One row of the table: host is the machine to be reached, while servers and bypass are the two
// texts of the system setting. An IPv6 host is given bare, as in "fd00::2".
struct SystemSettingCase {
  const char* what;
  std::string host;
  std::string servers;
  std::string bypass;
  std::optional<Expected> expected;  // none: a direct connection
};

// Two rules meet in the server list: an http entry wins wherever it stands, so
// "all.lan:1;http=plain.lan:2" gives plain.lan, and an entry without a scheme serves only when no
// http entry exists. A list that names other schemes alone means a direct connection, not an
// error.
TEST(ProxySettings, ASystemSettingNamesTheServerForPlainHttp) {
  // The rows before the blank line vary the server list with an empty bypass list; those after it
  // keep proxy.lan:3128 and vary the host and the bypass list. In the backtracking pair, "*ab*d"
  // fits "abcabd" when the second star takes "cab", but cannot fit "abcabe", which does not end in
  // "d".
  const SystemSettingCase cases[] = {
      {"one server for every scheme", "kernel.lan", "proxy.lan:3128", "", Expected{"proxy.lan", 3128}},
      {"port 80 when none is given", "kernel.lan", "proxy.lan", "", Expected{"proxy.lan", 80}},
      {"a scheme before the address", "kernel.lan", "http://proxy.lan:3128", "", Expected{"proxy.lan", 3128}},
      {"the http entry of a per-scheme list", "kernel.lan", "https=secure.lan:443;http=plain.lan:8080;ftp=f.lan:21", "",
       Expected{"plain.lan", 8080}},
      {"a scheme name in another letter case", "kernel.lan", "HTTP=plain.lan:8080", "", Expected{"plain.lan", 8080}},
      {"entries separated by white space", "kernel.lan", "https=secure.lan:443 http=plain.lan:81", "",
       Expected{"plain.lan", 81}},
      {"an http entry after the one for every scheme", "kernel.lan", "all.lan:1;http=plain.lan:2", "",
       Expected{"plain.lan", 2}},
      {"the entry for every scheme when there is no http entry", "kernel.lan", "https=secure.lan:443;all.lan:3128", "",
       Expected{"all.lan", 3128}},
      {"only other schemes named", "kernel.lan", "https=secure.lan:443;socks=s.lan:1080", "", std::nullopt},
      {"an IPv6 server in brackets", "kernel.lan", "[fd00::1]:3128", "", Expected{"fd00::1", 3128}},
      {"an IPv6 server without a port", "kernel.lan", "http=[fd00::1]", "", Expected{"fd00::1", 80}},
      {"separators alone name nothing", "kernel.lan", " ; ;", "", std::nullopt},
      {"an empty http entry names nothing", "kernel.lan", "http=", "", std::nullopt},

      {"<local>: a name without a dot", "kernel", "proxy.lan:3128", "<local>", std::nullopt},
      {"<local> in another letter case", "kernel", "proxy.lan:3128", "<LOCAL>", std::nullopt},
      {"<local>: a name with a dot goes through the proxy", "kernel.lan", "proxy.lan:3128", "<local>",
       Expected{"proxy.lan", 3128}},
      {"<local>: an IPv6 address is no name", "fd00::2", "proxy.lan:3128", "<local>", Expected{"proxy.lan", 3128}},
      {"a host named exactly", "kernel.lan", "proxy.lan:3128", "other.lan;kernel.lan", std::nullopt},
      {"a host named in another letter case", "Kernel.LAN", "proxy.lan:3128", "kernel.lan", std::nullopt},
      {"an exact entry does not cover the names under it", "a.kernel.lan", "proxy.lan:3128", "kernel.lan",
       Expected{"proxy.lan", 3128}},
      {"a domain by wildcard", "a.kernel.lan", "proxy.lan:3128", "*.kernel.lan", std::nullopt},
      {"a wildcard domain does not cover a name that merely ends in it", "otherkernel.lan", "proxy.lan:3128",
       "*.kernel.lan", Expected{"proxy.lan", 3128}},
      {"an address range by wildcard", "10.1.2.3", "proxy.lan:3128", "192.168.*;10.*", std::nullopt},
      {"a wildcard in the middle", "kernel-7.lan", "proxy.lan:3128", "kernel-*.lan", std::nullopt},
      {"wildcards that must backtrack", "abcabd", "proxy.lan:3128", "*ab*d", std::nullopt},
      {"wildcards that cannot match", "abcabe", "proxy.lan:3128", "*ab*d", Expected{"proxy.lan", 3128}},
      {"\"*\" alone", "kernel.lan", "proxy.lan:3128", "*", std::nullopt},
      {"a scheme before a bypass entry", "kernel.lan", "proxy.lan:3128", "http://kernel.lan", std::nullopt},
      {"bypass entries separated by white space", "kernel.lan", "proxy.lan:3128", "other.lan kernel.lan", std::nullopt},
      {"bypass entries separated by tabs and line ends", "kernel.lan", "proxy.lan:3128", "other.lan\t\r\nkernel.lan",
       std::nullopt},
      {"an empty bypass list", "kernel.lan", "proxy.lan:3128", "", Expected{"proxy.lan", 3128}},
  };
  // The rows share the assertions below, so a new case needs only a new row.
  for (const SystemSettingCase& c : cases) {
    // A failure reports the same source line for any row, and this text tells which row it was.
    SCOPED_TRACE(c.what);
    // The order inside the braces matters: first the server list, then the bypass list.
    const std::optional<zel::ProxyServer> proxy =
        zel::proxyFromSystemSetting(c.host, zel::SystemProxySetting{c.servers, c.bypass});
    // This must be an ASSERT, because the lines below dereference both optionals. A mismatch ends
    // the whole test, so the rows after it are not run.
    ASSERT_EQ(proxy.has_value(), c.expected.has_value());
    // Both optionals are empty here, since the line above found them equal: a direct connection
    // was expected and there is no address to compare.
    if (!proxy) continue;
    EXPECT_EQ(proxy->host, c.expected->host);
    EXPECT_EQ(proxy->port, c.expected->port);
    // No row holds credentials, so none may appear in the result.
    EXPECT_EQ(proxy->authorization, "");
  }
}

}  // namespace
}  // namespace zeltest
