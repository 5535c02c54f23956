#include "ApiXml.h"

#include <cstring>

namespace apitest {

namespace {
std::string_view prefixOf(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}
}  // namespace

std::string_view localOf(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string resolve(pugi::xml_node node, std::string_view prefix) {
  const std::string wanted = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (pugi::xml_node n = node; n; n = n.parent())
    if (const pugi::xml_attribute a = n.attribute(wanted.c_str())) return a.value();
  return {};
}

std::string namespaceOf(pugi::xml_node e) { return resolve(e, prefixOf(e.name())); }

pugi::xml_attribute attr(pugi::xml_node e, std::string_view ns, std::string_view local) {
  for (pugi::xml_attribute a : e.attributes()) {
    const std::string_view name = a.name();
    if (localOf(name) != local) continue;
    const std::string_view prefix = prefixOf(name);
    if (prefix == "xmlns" || name == "xmlns") continue;
    if ((prefix.empty() && ns.empty()) || (!prefix.empty() && resolve(e, prefix) == ns)) return a;
  }
  return {};
}

std::vector<pugi::xml_node> elements(pugi::xml_node e) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c : e.children())
    if (c.type() == pugi::node_element) out.push_back(c);
  return out;
}

std::string shortType(pugi::xml_node scope, std::string_view qname) {
  const std::string ns = resolve(scope, prefixOf(qname));
  const std::string local(localOf(qname));
  if (ns == kXsdNs) return "xsd:" + local;
  if (ns == kTypesNs) return "zel:" + local;
  if (ns == kEncNs) return "enc:" + local;
  return "?{" + ns + "}" + local;
}

Request::Request(const std::string& xml) : result_(doc_.load_string(xml.c_str())) {}

pugi::xml_node Request::header() const {
  for (pugi::xml_node c : elements(envelope()))
    if (localOf(c.name()) == "Header") return c;
  return {};
}

pugi::xml_node Request::body() const {
  for (pugi::xml_node c : elements(envelope()))
    if (localOf(c.name()) == "Body") return c;
  return {};
}

pugi::xml_node Request::operation() const {
  const auto children = elements(body());
  return children.empty() ? pugi::xml_node{} : children.front();
}

pugi::xml_node Request::deref(pugi::xml_node e) const {
  const std::string_view href = e.attribute("href").value();
  if (href.size() < 2 || href[0] != '#') return {};
  for (pugi::xml_node c : elements(body()))
    if (href.substr(1) == c.attribute("id").value()) return c;
  return {};
}

std::string Request::typeOf(pugi::xml_node e) const {
  if (const pugi::xml_attribute nil = attr(e, kXsiNs, "nil"); nil && std::strcmp(nil.value(), "true") == 0)
    return "nil";
  if (e.attribute("href")) {
    const pugi::xml_node target = deref(e);
    if (!target) return "dangling reference";
    return shortType(target, attr(target, kXsiNs, "type").value());
  }
  const std::string type = shortType(e, attr(e, kXsiNs, "type").value());
  if (type != "enc:Array") return type;
  const std::string_view arrayType = attr(e, kEncNs, "arrayType").value();
  const auto bracket = arrayType.find('[');
  return shortType(e, arrayType.substr(0, bracket)) + "[]";
}

}  // namespace apitest
