/*
 * Reduces the type markings on a request's elements to the short names the expectation tables use.
 * typeOf finds the element that carries the type, and shortType resolves its prefix in that
 * element's scope.
 */
#include "ApiXml.h"

#include <cstring>

namespace apitest {

std::string shortType(pugi::xml_node scope, std::string_view qname) {
  const std::string ns = resolve(scope, zeltest::prefixOf(qname));
  const std::string local(localOf(qname));
  if (ns == kXsdNs) return "xsd:" + local;
  if (ns == kTypesNs) return "zel:" + local;
  if (ns == kEncNs) return "enc:" + local;
  return "?{" + ns + "}" + local;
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
  // An arrayType of "xsd:int[2]" is cut at the bracket to "xsd:int" and returned as "xsd:int[]",
  // so the length never affects a comparison.
  const std::string_view arrayType = attr(e, kEncNs, "arrayType").value();
  const auto bracket = arrayType.find('[');
  return shortType(e, arrayType.substr(0, bracket)) + "[]";
}

}  // namespace apitest
