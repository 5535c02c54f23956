#include "ProxySettings.h"

#include "client/base/AsciiCase.h"
#include "client/base/Base64.h"
#include "client/base/HostPort.h"

#include <algorithm>
#include <cstdlib>

namespace zel {
namespace {

bool isLoopback(std::string_view host) { return host == "localhost" || host.starts_with("127.") || host == "::1"; }

const char* setting(const char* name, const char* upperName) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : std::getenv(upperName);
}

// Whether no_proxy names host: "*", the host itself, or a domain it lies in (".example.com"
// and "example.com" alike, at a dot boundary only); a port after an entry is ignored.
bool bypassed(std::string_view host, std::string_view list) {
  const std::string h = asciiLowered(host);
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string entry = asciiLowered(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    if (const auto colon = entry.find(':');
        colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
      entry.resize(colon);
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.erase(0, 1);
    if (h == entry || (h.size() > entry.size() && h.ends_with(entry) && h[h.size() - entry.size() - 1] == '.'))
      return true;
  }
  return false;
}

// A proxy server's address as a setting gives it: "[scheme://][user:password@]host[:port][/...]",
// the host an IPv6 address in brackets; defaultPort when it names none.
std::optional<ProxyServer> proxyAt(std::string_view s, std::int64_t defaultPort) {
  if (const auto p = s.find("://"); p != std::string_view::npos) s = s.substr(p + 3);
  if (const auto slash = s.find('/'); slash != std::string_view::npos) s = s.substr(0, slash);
  ProxyServer proxy;
  proxy.port = defaultPort;
  if (const auto at = s.rfind('@'); at != std::string_view::npos) {
    proxy.authorization = "Basic " + base64Encode(s.substr(0, at));
    s = s.substr(at + 1);
  }
  const HostPortText parts = splitHostPort(s);
  // A malformed address is taken as the host it names, which no lookup finds: the call fails
  // rather than going around the proxy the user asked for.
  proxy.host.assign(parts.problem == HostPortText::Problem::None ? parts.host : s);
  // A port that is no number is 0, which connecting refuses as outside the range.
  if (parts.port) proxy.port = portOfText(*parts.port).value_or(0);
  if (proxy.host.empty()) return std::nullopt;
  return proxy;
}

// The entries of a system setting's list, separated by ";" or white space; false from each
// ends the walk.
template <typename Visit>
void forEachEntry(std::string_view list, Visit visit) {
  constexpr std::string_view kSeparators = "; \t\r\n";
  for (auto begin = list.find_first_not_of(kSeparators); begin != std::string_view::npos;
       begin = list.find_first_not_of(kSeparators, begin)) {
    const auto end = std::min(list.find_first_of(kSeparators, begin), list.size());
    if (!visit(list.substr(begin, end - begin))) return;
    begin = end;
  }
}

// Whether text matches pattern, in which "*" stands for any run of characters (none too).
bool matchesWildcards(std::string_view text, std::string_view pattern) {
  std::size_t t = 0, p = 0;
  std::size_t star = std::string_view::npos, resume = 0;  // the last "*" seen, and where its run ends
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Whether a system setting's bypass list names host: "<local>" every name without a dot (an
// address is no name), any other entry by its wildcards, without regard to letter case.
bool bypassedBySystem(std::string_view host, std::string_view list) {
  const std::string h = asciiLowered(host);
  const bool localName = h.find_first_of(".:") == std::string::npos;
  bool found = false;
  forEachEntry(list, [&](std::string_view entry) {
    std::string e = asciiLowered(entry);
    if (e == "<local>") {
      found = localName;
    } else {
      if (const auto p = e.find("://"); p != std::string::npos) e.erase(0, p + 3);
      found = matchesWildcards(h, e);
    }
    return !found;
  });
  return found;
}

}  // namespace

std::optional<ProxyServer> proxyFromSystemSetting(std::string_view host, const SystemProxySetting& setting) {
  if (bypassedBySystem(host, setting.bypass)) return std::nullopt;
  std::optional<std::string_view> forHttp, forAll;
  forEachEntry(setting.servers, [&](std::string_view entry) {
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!forAll) forAll = entry;
    } else if (asciiLowered(entry.substr(0, equals)) == "http") {
      forHttp = entry.substr(equals + 1);
    }
    return !forHttp;
  });
  const std::optional<std::string_view> address = forHttp ? forHttp : forAll;
  if (!address) return std::nullopt;
  return proxyAt(*address, 80);
}

std::optional<ProxyServer> proxyFor(std::string_view host) {
  const char* proxySetting = std::getenv("http_proxy");
  if (proxySetting == nullptr || *proxySetting == '\0') proxySetting = std::getenv("HTTP_PROXY");
  const bool fromEnvironment = proxySetting != nullptr && *proxySetting != '\0';
  if (isLoopback(host)) return std::nullopt;
  if (const char* bypass = setting("no_proxy", "NO_PROXY"); bypass != nullptr && bypassed(host, bypass))
    return std::nullopt;
  if (fromEnvironment) return proxyAt(proxySetting, 8080);
  const std::optional<SystemProxySetting> system = systemProxySetting();
  if (!system) return std::nullopt;
  return proxyFromSystemSetting(host, *system);
}

}  // namespace zel
