#include "BrokerUrl.h"

#include "client/base/AsciiCase.h"

#include <charconv>
#include <stdexcept>

namespace zel::mqtt {
BrokerUrl parseBrokerUrl(std::string_view text) {
  BrokerUrl url;
  const std::size_t scheme = text.find("://");
  if (scheme == std::string_view::npos)
    throw std::invalid_argument("'" + std::string(text) + "' is no broker URL (mqtt://HOST[:PORT] or mqtts://...)");
  const std::string name = asciiLowered(text.substr(0, scheme));
  if (name == "mqtts") {
    url.tls = true;
    url.port = 8883;
  } else if (name != "mqtt") {
    throw std::invalid_argument("'" + std::string(text) + "': the broker is reached by mqtt:// or mqtts://");
  }
  std::string_view rest = text.substr(scheme + 3);
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.empty() || rest.find_first_of("/@?# ") != std::string_view::npos)
    throw std::invalid_argument("'" + std::string(text) + "': a broker URL holds a host and a port only");
  std::string_view port;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || close < 2)
      throw std::invalid_argument("'" + std::string(text) + "': an IPv6 address needs its closing ]");
    url.host = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest.front() != ':')
      throw std::invalid_argument("'" + std::string(text) + "': only :PORT may follow the ]");
    if (!rest.empty()) port = rest.substr(1);
  } else {
    const std::size_t colon = rest.find(':');
    url.host = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos) port = rest.substr(colon + 1);
    if (colon != std::string_view::npos && port.empty()) port = "x";  // "host:" names no port
  }
  if (url.host.empty()) throw std::invalid_argument("'" + std::string(text) + "' names no host");
  if (!port.empty()) {
    int p = 0;
    const auto r = std::from_chars(port.data(), port.data() + port.size(), p);
    if (r.ec != std::errc() || r.ptr != port.data() + port.size() || p < 1 || p > 65535)
      throw std::invalid_argument("'" + std::string(text) + "': the port is not 1-65535");
    url.port = p;
  }
  return url;
}

}  // namespace zel::mqtt
