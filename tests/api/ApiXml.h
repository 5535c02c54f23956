// Namespace-aware reading of the requests the catalogue produces, so that tests compare
// resolved names and types rather than prefixes the writer happens to choose.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace apitest {

inline constexpr std::string_view kEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kEncNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kTypesNs = "urn:UZELTypes";

std::string_view localOf(std::string_view qname);
// The namespace bound to a prefix where the node stands ("" for the default); "" if unbound.
std::string resolve(pugi::xml_node node, std::string_view prefix);
std::string namespaceOf(pugi::xml_node e);
// An attribute by namespace and local name; null when absent.
pugi::xml_attribute attr(pugi::xml_node e, std::string_view ns, std::string_view local);
std::vector<pugi::xml_node> elements(pugi::xml_node e);

// A qualified type name in short form: "xsd:int", "zel:TZELObject" (urn:UZELTypes),
// "enc:Array"; "?{ns}local" for any other namespace.
std::string shortType(pugi::xml_node scope, std::string_view qname);

class Request {
 public:
  explicit Request(const std::string& xml);
  [[nodiscard]] bool ok() const { return static_cast<bool>(result_); }
  [[nodiscard]] pugi::xml_node envelope() const { return doc_.document_element(); }
  [[nodiscard]] pugi::xml_node header() const;  // null when there is none
  [[nodiscard]] pugi::xml_node body() const;
  [[nodiscard]] pugi::xml_node operation() const;  // the Body's first element
  // The Body element a reference points at; null when none.
  [[nodiscard]] pugi::xml_node deref(pugi::xml_node e) const;
  // How a parameter element is typed, in the short form: "xsd:int"; "zel:TZELObject" for a
  // record (read through its reference); "xsd:unsignedShort[]" for a list; "nil" for none.
  [[nodiscard]] std::string typeOf(pugi::xml_node e) const;

 private:
  pugi::xml_document doc_;
  pugi::xml_parse_result result_;
};

}  // namespace apitest
