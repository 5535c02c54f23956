// The proxy server that the machine's settings name for a host: http_proxy (or HTTP_PROXY),
// bypassed for loopback hosts and for the hosts that no_proxy (or NO_PROXY) lists.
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

// Read from the environment at each call: a connection asks once, when it first opens.
std::optional<ProxyServer> proxyFor(std::string_view host);

}  // namespace zel
