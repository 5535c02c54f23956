/*
 * Takes an http or https URL apart into scheme, host, port and path, and writes a host back in URL
 * form. parseEndpoint checks each part against a narrow set of characters, and whatever does not
 * fit ends in the one TransportError of invalid(). An IPv6 host is kept without brackets and with
 * its zone decoded; urlHost puts the brackets and the encoding back.
 */
#include "Endpoint.h"

#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"
#include "client/base/HostPort.h"
#include "client/sys/Socket.h"

namespace zel {
namespace {

// Status 0, since no HTTP answer was received.
[[noreturn]] void invalid(std::string_view url) {
  throw TransportError("Ungültige URL '" + std::string(url) + "' - unterstützt nur Schemata 'http' und 'https'", 0);
}

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

bool isIpv6Char(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

bool isUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The zone of a bracketed IPv6 address ("eth0" from "%25eth0"), percent-decoded; false when
// it is not written as URLs write it.
bool decodeZone(std::string_view encoded, std::string& zone) {
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      // Both hex digits must lie within the text, so a zone ending in "%4" is refused.
      if (i + 2 >= encoded.size() || hexValue(encoded[i + 1]) < 0 || hexValue(encoded[i + 2]) < 0) return false;
      const auto byte = static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
      // Only visible ASCII may come out of an escape: "%20" or "%0A" would put a space or a line
      // break into the host.
      if (static_cast<unsigned char>(byte) < 0x21 || static_cast<unsigned char>(byte) >= 0x7F) return false;
      zone += byte;
      i += 2;
    } else if (isUnreserved(c)) {
      zone += c;
    } else {
      return false;
    }
  }
  return !zone.empty();
}

}  // namespace

// Turns "fe80::1%eth0" into "[fe80::1%25eth0]"; a host that is no IPv6 address comes back
// unchanged.
std::string urlHost(std::string_view host) {
  const HostPortText parts = splitHostPort(host);
  // A bare "::1" would be split at its last colon, so the parts count only for a bracketed host
  // without a port; otherwise the whole text is tested.
  const std::string_view bare = parts.bracketed && !parts.port ? parts.host : host;
  if (!isIpv6Address(bare)) return std::string(host);
  const auto percent = bare.find('%');
  std::string out = "[" + std::string(bare.substr(0, percent));
  if (percent != std::string_view::npos) {
    // In a URL the percent sign before the zone is itself escaped.
    out += "%25";
    for (const char c : bare.substr(percent + 1)) {
      if (isUnreserved(c)) {
        out += c;
      } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += '%';
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 0xF];
      }
    }
  }
  return out + "]";
}

Endpoint parseEndpoint(std::string_view url) {
  Endpoint ep;
  ep.url.assign(url);
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) invalid(url);
  const std::string scheme = asciiLowered(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") invalid(url);
  ep.scheme = scheme;
  // The scheme's default port, which stands unless the URL names another.
  ep.port = scheme == "https" ? 443 : 80;

  const std::string_view rest = url.substr(schemeEnd + 3);
  const auto pathStart = rest.find('/');
  const std::string_view authority = rest.substr(0, pathStart);
  ep.path = pathStart == std::string_view::npos ? "/" : std::string(rest.substr(pathStart));
  // The path goes without query or fragment, and control characters, spaces and non-ASCII bytes
  // must already be percent-encoded. A raw line break could otherwise end the request line early.
  for (const char c : ep.path)
    if (c == ' ' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x21 ||
        static_cast<unsigned char>(c) >= 0x7F)
      invalid(url);

  const HostPortText parts = splitHostPort(authority);
  if (parts.problem != HostPortText::Problem::None) invalid(url);
  std::string_view hostPart = parts.host;
  if (parts.bracketed) {
    // A zone follows the address as "%25" and the zone's name.
    std::string zone;
    if (const auto percent = hostPart.find('%'); percent != std::string_view::npos) {
      // The three characters "%25" are skipped and the rest is the zone; an empty zone is refused
      // by decodeZone.
      if (!hostPart.substr(percent).starts_with("%25") || !decodeZone(hostPart.substr(percent + 3), zone)) invalid(url);
      hostPart = hostPart.substr(0, percent);
    }
    if (hostPart.empty()) invalid(url);
    for (const char c : hostPart)
      if (!isIpv6Char(c)) invalid(url);
    ep.host.assign(hostPart);
    // The host now has the form "fe80::1%eth0", with a plain percent sign.
    if (!zone.empty()) ep.host += "%" + zone;
  } else {
    // A plain host only: "@", "/", "?", "#", spaces and the like never reach the connection.
    for (const char c : hostPart)
      if (!isHostChar(c)) invalid(url);
    ep.host.assign(hostPart);
  }
  // "host:" with nothing after the colon keeps the default port.
  if (parts.port && !parts.port->empty()) {
    const std::optional<std::int64_t> port = portOfText(*parts.port);
    if (!port) invalid(url);
    // Only the form was tested, not the range: 70000 or -1 is stored as written.
    ep.port = *port;
  }
  return ep;
}

}  // namespace zel
