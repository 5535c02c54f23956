// A host with an optional port as URLs, proxy settings and command lines write them: "host",
// "host:port", "[IPv6]" or "[IPv6]:port". The one reading and the one writing of that form;
// what a host or a port may be is each reader's own rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

struct HostPortText {
  enum class Problem { None, UnclosedBracket, TextAfterBracket };
  std::string_view host;                 // without the brackets of a bracketed address
  std::optional<std::string_view> port;  // the text after the colon (possibly empty), when there is one
  bool bracketed = false;
  Problem problem = Problem::None;  // when not None, host and port are empty
};

// Splits the text. A bracketed host ends at the first "]", which only ":port" may follow; any
// other host ends at the last colon.
HostPortText splitHostPort(std::string_view text) noexcept;

// "host:port", a host with a colon (an IPv6 address) in brackets unless it has them already.
std::string joinHostPort(std::string_view host, std::int64_t port);

// A port as URLs write it: decimal digits, optionally after a "-" (kept, so that the connection
// reports it as out of range); none for anything else.
std::optional<std::int64_t> portOfText(std::string_view text) noexcept;

}  // namespace zel
