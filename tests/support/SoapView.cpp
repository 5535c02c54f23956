/*
 * Reads names, attributes and references out of a SOAP document with pugixml. Lookups go from the
 * envelope's element children to names resolved by walking up the xmlns declarations. A missing
 * part yields a null node, which the next lookup accepts and passes on as null or empty. Nodes
 * returned are handles into doc_, so they must not outlive the SoapView.
 */
#include "SoapView.h"

namespace zeltest {

std::string_view prefixOf(std::string_view qname) {
  const auto c = qname.find(':');
  return c == std::string_view::npos ? std::string_view{} : qname.substr(0, c);
}

std::string_view localOf(std::string_view qname) {
  const auto c = qname.find(':');
  return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

// The nearest declaration wins, since the walk starts at the node itself. An undeclared prefix and
// xmlns="" both give an empty string.
std::string resolve(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  const std::string attrName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
    if (const pugi::xml_attribute a = n.attribute(attrName.c_str())) return a.value();
  return {};
}

QName nameOf(pugi::xml_node e) {
  const std::string_view name = e.name();
  return {resolve(e, prefixOf(name)), std::string(localOf(name))};
}

pugi::xml_attribute attr(pugi::xml_node e, std::string_view ns, std::string_view local) {
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    // Declarations are skipped because xmlns:type, for one, has the local name "type" and would
    // match.
    if (localOf(name) != local || name.starts_with("xmlns")) continue;
    const std::string_view prefix = prefixOf(name);
    // Unprefixed attributes are in no namespace, whatever the default namespace is.
    if (prefix.empty() ? ns.empty() : resolve(e, prefix) == ns) return a;
  }
  return {};
}

QName xsiType(pugi::xml_node e) {
  const pugi::xml_attribute t = attr(e, kXsi, "type");
  if (!t) return {};
  const std::string_view v = t.value();
  // Unlike an attribute's name, an unprefixed type value takes the default namespace: "xsd:int"
  // splits into its bound namespace and "int".
  return {resolve(e, prefixOf(v)), std::string(localOf(v))};
}

std::vector<pugi::xml_node> children(pugi::xml_node e) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out.push_back(c);
  return out;
}

std::string text(pugi::xml_node e) { return e.text().get(); }

SoapView::SoapView(std::string_view document) {
  // parse_ws_pcdata_single keeps white space that is an element's only content, so text() can
  // return " ".
  result_ = doc_.load_buffer(document.data(), document.size(),
                             pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single);
}

pugi::xml_node SoapView::header() const {
  for (pugi::xml_node c : children(envelope()))
    if (nameOf(c) == QName{std::string(kEnvNs), "Header"}) return c;
  return {};
}

pugi::xml_node SoapView::body() const {
  for (pugi::xml_node c : children(envelope()))
    if (nameOf(c) == QName{std::string(kEnvNs), "Body"}) return c;
  return {};
}

pugi::xml_node SoapView::operationNode() const {
  const auto c = children(body());
  return c.empty() ? pugi::xml_node{} : c.front();
}

std::vector<pugi::xml_node> SoapView::references() const {
  auto c = children(body());
  if (!c.empty()) c.erase(c.begin());
  return c;
}

pugi::xml_node SoapView::deref(pugi::xml_node e) const {
  const pugi::xml_attribute href = attr(e, "", "href");
  if (!href) return {};
  const std::string_view v = href.value();
  if (!v.starts_with('#')) return {};
  // Only direct children of the Body are searched: "#1" finds the one with id="1".
  for (pugi::xml_node c : children(body()))
    if (const pugi::xml_attribute id = attr(c, "", "id"); id && v.substr(1) == id.value()) return c;
  return {};
}

}  // namespace zeltest
