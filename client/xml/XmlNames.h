// Qualified names as a SOAP message writes them ("prefix:local"), and the namespaces the
// reader asks about.
#pragma once

#include "XmlTokenizer.h"
#include "client/base/ShortEqual.h"

#include <span>
#include <string_view>

namespace zel {

inline constexpr std::string_view kXsiNamespace2001 = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kXsi1999Namespace = "http://www.w3.org/1999/XMLSchema-instance";
inline constexpr std::string_view kXsd1999Namespace = "http://www.w3.org/1999/XMLSchema";

inline std::string_view localName(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}
inline std::string_view prefixOf(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

// True when the local part of a qualified name (what follows its first colon) is `local`, a
// name without colon. Looks for a colon only when the name ends in `local`.
[[gnu::always_inline]] inline bool localIs(std::string_view qname, std::string_view local) {
  if (qname.size() == local.size()) return shortEqual(qname, local);  // then qname holds no colon either
  if (qname.size() < local.size() + 1) return false;
  const std::size_t colon = qname.size() - local.size() - 1;
  if (qname[colon] != ':' || !qname.ends_with(local)) return false;
  for (std::size_t i = 0; i < colon; ++i)  // the colon found must be the first
    if (qname[i] == ':') return false;
  return true;
}
// The prefix of a name whose local part is known to be `local` (an empty prefix is none).
inline std::string_view prefixBefore(std::string_view qname, std::string_view local) {
  return qname.size() > local.size() + 1 ? qname.substr(0, qname.size() - local.size() - 1) : std::string_view{};
}

inline bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool isBlank(std::string_view text) {
  for (const char c : text)
    if (!isXmlSpace(c)) return false;
  return true;
}

inline bool isXsi(std::string_view ns) { return ns == kXsiNamespace2001 || ns == kXsi1999Namespace; }

// An attribute in no namespace, by name ("id", "href"); null when there is none.
inline const XmlAttribute* plainAttribute(std::span<const XmlAttribute> attributes, std::string_view name) {
  for (const XmlAttribute& a : attributes)
    if (shortEqual(a.name, name) ||
        (a.name.size() == name.size() + 1 && a.name[0] == ':' && shortEqual(a.name.substr(1), name)))
      return &a;
  return nullptr;
}

}  // namespace zel
