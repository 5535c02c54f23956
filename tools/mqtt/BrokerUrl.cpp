/*
 * Takes a broker URL apart into TLS or not, host and port, and throws std::invalid_argument with a
 * message quoting the text at the first thing wrong. The scheme sets the default port, which an
 * explicit port then replaces.
 */
#include "BrokerUrl.h"

#include "client/base/AsciiCase.h"
#include "client/base/HostPort.h"

#include <cstdint>
#include <optional>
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
  // A path, a query or a user name is refused, not silently dropped.
  if (rest.empty() || rest.find_first_of("/@?# ") != std::string_view::npos)
    throw std::invalid_argument("'" + std::string(text) + "': a broker URL holds a host and a port only");
  const HostPortText parts = splitHostPort(rest);
  if (parts.problem == HostPortText::Problem::UnclosedBracket || rest.starts_with("[]"))
    throw std::invalid_argument("'" + std::string(text) + "': an IPv6 address needs its closing ]");
  if (parts.problem == HostPortText::Problem::TextAfterBracket)
    throw std::invalid_argument("'" + std::string(text) + "': only :PORT may follow the ]");
  // Without brackets the last colon of an IPv6 address could not be told from the one before a
  // port.
  if (!parts.bracketed && parts.host.find(':') != std::string_view::npos)
    throw std::invalid_argument("'" + std::string(text) + "': write an IPv6 address in brackets, as [::1]:1883");
  url.host = std::string(parts.host);
  if (url.host.empty()) throw std::invalid_argument("'" + std::string(text) + "' names no host");
  if (parts.port) {
    const std::optional<std::int64_t> port = portOfText(*parts.port);
    // portOfText() may give no number; 0 is refused too.
    if (!port || *port < 1 || *port > 65535)
      throw std::invalid_argument("'" + std::string(text) + "': the port is not 1-65535");
    url.port = static_cast<int>(*port);
  }
  return url;
}

}  // namespace zel::mqtt
