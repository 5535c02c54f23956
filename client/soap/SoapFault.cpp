#include "SoapFault.h"

#include "client/base/Errors.h"
#include "client/types/ValueText.h"
#include "client/xml/XmlNames.h"

#include <pugixml.hpp>

#include <sstream>

namespace zel {
namespace {

constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;

// Text of nothing but white space counts for nothing here.
const char* visibleText(const char* text) {
  const char* p = text;
  while (isXmlSpace(*p)) ++p;
  return *p == '\0' ? "" : text;
}

// The recorded element as a tree of its own.
pugi::xml_node parsed(const XmlRecording& element, pugi::xml_document& doc, std::string& text) {
  text = element.toXml();
  doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  return doc.document_element();
}

std::string outerXml(pugi::xml_node n) {
  pugi::xml_document copy;
  const pugi::xml_node root = copy.append_copy(n);
  // Every element of the copy in document order, without recursion: the peer decides the depth.
  for (pugi::xml_node e = root; e;) {
    const char* text = e.value();
    if (e.type() == pugi::node_element && *text != '\0' && *visibleText(text) == '\0') e.text().set("");
    if (e.first_child()) {
      e = e.first_child();
      continue;
    }
    while (e != root && !e.next_sibling()) e = e.parent();
    e = e == root ? pugi::xml_node() : e.next_sibling();
  }
  std::ostringstream s;
  root.print(s, "", pugi::format_raw);
  return s.str();
}

}  // namespace

std::string quotedXml(const XmlRecording& element) {
  pugi::xml_document doc;
  std::string text;
  return outerXml(parsed(element, doc, text));
}

void throwFault(const XmlRecording& element) {
  pugi::xml_document doc;
  std::string text;
  const pugi::xml_node fault = parsed(element, doc, text);
  pugi::xml_node code, str, actor, detail;
  for (pugi::xml_node c = fault.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view local = localName(c.name());
    if (equalsIgnoreCase(local, "faultcode"))
      code = c;
    else if (equalsIgnoreCase(local, "faultstring"))
      str = c;
    else if (equalsIgnoreCase(local, "faultactor"))
      actor = c;
    else if (equalsIgnoreCase(local, "detail"))
      detail = c;
  }
  auto part = [](pugi::xml_node e) { return visibleText(e.child_value()); };
  throw FaultError(part(str), part(code), part(actor), detail ? outerXml(detail) : "");
}

}  // namespace zel
