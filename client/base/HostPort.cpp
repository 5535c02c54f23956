/*
 * Splits a host with an optional port, joins the two again and reads a port's digits. Splitting
 * tests only the brackets and reports a problem in its result instead of throwing; the port stays
 * text until portOfText reads it.
 */
#include "HostPort.h"

#include <charconv>

namespace zel {

// The parts are views into text, which must outlive them.
HostPortText splitHostPort(std::string_view text) noexcept {
  HostPortText out;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      out.problem = HostPortText::Problem::UnclosedBracket;
      return out;
    }
    const std::string_view after = text.substr(close + 1);
    if (!after.empty() && after.front() != ':') {
      out.problem = HostPortText::Problem::TextAfterBracket;
      return out;
    }
    // "[::1]:80" gives host "::1" and port "80".
    out.host = text.substr(1, close - 1);
    out.bracketed = true;
    if (!after.empty()) out.port = after.substr(1);
    return out;
  }
  const std::size_t colon = text.rfind(':');
  // Without a colon, substr up to npos takes the whole text.
  out.host = text.substr(0, colon);
  if (colon != std::string_view::npos) out.port = text.substr(colon + 1);
  return out;
}

std::string joinHostPort(std::string_view host, std::int64_t port) {
  const bool bracket = host.find(':') != std::string_view::npos && !host.starts_with('[');
  std::string out;
  if (bracket) out += '[';
  out += host;
  if (bracket) out += ']';
  return out + ":" + std::to_string(port);
}

std::optional<std::int64_t> portOfText(std::string_view text) noexcept {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The digits must reach the end of the text: "80x" gives none, as does a number beyond 64 bits.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace zel
