/*
 * Works out from the environment which proxy, if any, a host is reached through. proxyFor rules
 * out loopback and bypassed hosts first, then takes the setting apart from the outside in: scheme,
 * path, user info, port, brackets. No result means a direct connection.
 */
#include "ProxySettings.h"

#include "Base64.h"

#include <cstdlib>

namespace zel {
namespace {

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool isLoopback(std::string_view host) { return host == "localhost" || host.starts_with("127.") || host == "::1"; }

// A lower-case variable that is set but empty still wins, so an empty no_proxy hides NO_PROXY; for
// http_proxy, proxyFor falls through instead.
const char* setting(const char* name, const char* upperName) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : std::getenv(upperName);
}

// Whether no_proxy names host: "*", the host itself, or a domain it lies in (".example.com"
// and "example.com" alike, at a dot boundary only); a port after an entry is ignored.
bool bypassed(std::string_view host, std::string_view list) {
  const std::string h = lower(host);
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string entry = lower(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    // Cuts a port only when there is exactly one colon, so an IPv6 address such as ::1 stays
    // whole.
    if (const auto colon = entry.find(':');
        colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
      entry.resize(colon);
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.erase(0, 1);
    // For entry example.com, a.example.com matches because h[13 - 11 - 1] is the dot;
    // badexample.com has a d at h[2] and does not.
    if (h == entry || (h.size() > entry.size() && h.ends_with(entry) && h[h.size() - entry.size() - 1] == '.'))
      return true;
  }
  return false;
}

}  // namespace

std::optional<ProxyServer> proxyFor(std::string_view host) {
  const char* proxySetting = std::getenv("http_proxy");
  if (proxySetting == nullptr || *proxySetting == '\0') proxySetting = std::getenv("HTTP_PROXY");
  if (proxySetting == nullptr || *proxySetting == '\0' || isLoopback(host)) return std::nullopt;
  if (const char* bypass = setting("no_proxy", "NO_PROXY"); bypass != nullptr && bypassed(host, bypass))
    return std::nullopt;
  std::string_view s = proxySetting;
  if (const auto p = s.find("://"); p != std::string_view::npos) s = s.substr(p + 3);
  if (const auto slash = s.find('/'); slash != std::string_view::npos) s = s.substr(0, slash);
  ProxyServer proxy;
  // The last @ splits, so a password may itself contain one.
  if (const auto at = s.rfind('@'); at != std::string_view::npos) {
    proxy.authorization = "Basic " + base64Encode(s.substr(0, at));
    s = s.substr(at + 1);
  }
  const auto colon = s.rfind(':');
  // A ] after the last colon means the colon is part of an IPv6 address: [::1] keeps the default
  // port, [::1]:3128 gives 3128.
  if (colon != std::string_view::npos && s.find(']', colon) == std::string_view::npos) {
    proxy.port = std::atoll(std::string(s.substr(colon + 1)).c_str());
    s = s.substr(0, colon);
  }
  if (!s.empty() && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  proxy.host.assign(s);
  if (proxy.host.empty()) return std::nullopt;
  return proxy;
}

}  // namespace zel
