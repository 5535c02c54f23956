// The catalogue tests' view of a request: the shared SOAP view (tests/support) plus the short
// type names the operation tables are written in ("xsd:int", "zel:TZELObject", "xsd:string[]").
#pragma once

#include "SoapView.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace apitest {

inline constexpr std::string_view kEnvNs = zeltest::kEnvNs;
inline constexpr std::string_view kEncNs = zeltest::kEncNs;
inline constexpr std::string_view kXsdNs = zeltest::kXsd;
inline constexpr std::string_view kXsiNs = zeltest::kXsi;
inline constexpr std::string_view kTypesNs = "urn:UZELTypes";

using zeltest::attr;
using zeltest::localOf;
using zeltest::resolve;
inline std::string namespaceOf(pugi::xml_node e) { return zeltest::nameOf(e).ns; }
inline std::vector<pugi::xml_node> elements(pugi::xml_node e) { return zeltest::children(e); }

// A qualified type name in short form: "xsd:int", "zel:TZELObject" (urn:UZELTypes),
// "enc:Array"; "?{ns}local" for any other namespace.
std::string shortType(pugi::xml_node scope, std::string_view qname);

class Request : public zeltest::SoapView {
 public:
  explicit Request(const std::string& xml) : SoapView(xml) {}
  [[nodiscard]] pugi::xml_node operation() const { return operationNode(); }
  // How a parameter element is typed, in the short form: "xsd:int"; "zel:TZELObject" for a
  // record (read through its reference); "xsd:unsignedShort[]" for a list; "nil" for none.
  [[nodiscard]] std::string typeOf(pugi::xml_node e) const;
};

}  // namespace apitest
