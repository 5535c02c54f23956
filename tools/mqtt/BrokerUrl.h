// Where the broker is, as a URL: mqtt://HOST[:PORT] or mqtts://HOST[:PORT] (TLS).
#pragma once

#include <string>
#include <string_view>

namespace zel::mqtt {

// mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883); an IPv6 host in brackets.
struct BrokerUrl {
  bool tls = false;
  std::string host;
  int port = 1883;
};
// Throws std::invalid_argument saying what is wrong with the text.
BrokerUrl parseBrokerUrl(std::string_view text);

}  // namespace zel::mqtt
