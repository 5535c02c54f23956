// The proxy server that the machine's settings name for a host: http_proxy (or HTTP_PROXY),
// bypassed for loopback hosts and for the hosts that no_proxy (or NO_PROXY) lists; where the
// environment names none, the user's system settings (on Windows, the Internet settings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

struct ProxyServer {
  std::string host;
  std::int64_t port = 8080;
  std::string authorization;  // "Basic ..." from user info in the proxy's URL
};

// Read from the environment (and the system's settings) at each call: a connection asks once,
// when it first opens.
std::optional<ProxyServer> proxyFor(std::string_view host);

// A proxy setting as the system keeps it, in WinHTTP's form. servers: one address for every
// scheme ("proxy:3128", "http://proxy:3128") or one per scheme ("http=proxy:80;https=..."),
// separated by ";" or white space. bypass: hosts reached directly, separated the same way,
// "*" standing for any run of characters ("*.example.com", "10.*"), "<local>" for every name
// without a dot.
struct SystemProxySetting {
  std::string servers;
  std::string bypass;
};

// The user's system setting where the platform has one (on Windows the Internet settings of
// the current user, when they name a proxy server); none elsewhere.
std::optional<SystemProxySetting> systemProxySetting();

// The proxy server for plain HTTP to host that a system setting names: the "http=" entry, else
// the entry for every scheme; port 80 when it gives none. None when host is bypassed or
// nothing is named for HTTP.
std::optional<ProxyServer> proxyFromSystemSetting(std::string_view host, const SystemProxySetting& setting);

}  // namespace zel
