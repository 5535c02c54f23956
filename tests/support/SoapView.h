// Namespace-aware reading of SOAP documents for assertions: tests check names, namespaces,
// types and order of what was sent, not the bytes of whole documents.
//
//   zeltest::SoapView v(request.body);
//   EXPECT_EQ(v.operation().local, "GetKernelVersion");
//   EXPECT_EQ(v.operation().ns, "urn:UZELTypes-IZELSimpleKernel");
//   auto args = v.children(v.operationNode());
//   EXPECT_EQ(zeltest::xsiType(args[0]), (zeltest::QName{zeltest::kXsd, "unsignedShort"}));
#pragma once

#include <pugixml.hpp>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zeltest {

inline constexpr std::string_view kEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kEncNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// A name resolved against the namespace declarations in scope.
struct QName {
  std::string ns;
  std::string local;
  friend bool operator==(const QName&, const QName&) = default;
  friend std::ostream& operator<<(std::ostream& o, const QName& q) { return o << '{' << q.ns << '}' << q.local; }
};

std::string_view prefixOf(std::string_view qname);
std::string_view localOf(std::string_view qname);
// The namespace bound to a prefix at a node ("" prefix: the default namespace); "" if none.
std::string resolve(pugi::xml_node node, std::string_view prefix);
// The element's own name, resolved.
QName nameOf(pugi::xml_node e);
// The xsi:type value, resolved against the element's scope; empty when there is none.
QName xsiType(pugi::xml_node e);
// An attribute by namespace ("" for none) and local name.
pugi::xml_attribute attr(pugi::xml_node e, std::string_view ns, std::string_view local);
// Element children only, in document order.
std::vector<pugi::xml_node> children(pugi::xml_node e);
// The element's text (its first text or CDATA child).
std::string text(pugi::xml_node e);

class SoapView {
 public:
  // Parses a copy of the document; check ok() (the parser's description in error()).
  explicit SoapView(std::string_view document);
  [[nodiscard]] bool ok() const { return static_cast<bool>(result_); }
  [[nodiscard]] std::string error() const { return result_.description(); }

  [[nodiscard]] pugi::xml_node envelope() const { return doc_.document_element(); }
  [[nodiscard]] pugi::xml_node header() const;  // null when the envelope has none
  [[nodiscard]] pugi::xml_node body() const;
  [[nodiscard]] pugi::xml_node operationNode() const;  // the Body's first element
  [[nodiscard]] QName operation() const { return nameOf(operationNode()); }
  // The Body's elements after the operation element: the records written by reference.
  [[nodiscard]] std::vector<pugi::xml_node> references() const;
  // The Body child whose id attribute is the href of e without '#'; null when none.
  [[nodiscard]] pugi::xml_node deref(pugi::xml_node e) const;

 private:
  pugi::xml_document doc_;
  pugi::xml_parse_result result_;
};

}  // namespace zeltest
