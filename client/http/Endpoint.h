// An endpoint address, parsed once when a proxy is bound to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

struct Endpoint {
  std::string url;         // as given
  std::string scheme;      // "http" or "https"
  std::string host;        // without brackets for IPv6; a zone as "%eth0", decoded
  std::int64_t port = 80;  // as written; checked when connecting
  std::string path;        // "/soap/IZELSimpleKernel"
};

// Accepts only an absolute http or https URL whose authority is a plain host (name, IPv4 or
// bracketed IPv6, the latter with an optional zone written "%25zone") with an optional port:
// no user info, no spaces. Throws TransportError
// "Ungültige URL '%s' - unterstützt nur Schemata 'http' und 'https'" with status 0.
Endpoint parseEndpoint(std::string_view url);

// A host word as a URL writes it: an IPv6 address (bracketed or not, with an optional "%zone")
// in brackets, its zone after "%25" and percent-encoded where a URL needs it; any other word
// as it is. parseEndpoint reads such a URL's host back as the address with its plain zone.
std::string urlHost(std::string_view host);

}  // namespace zel
