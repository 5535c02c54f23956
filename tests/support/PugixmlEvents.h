// What a whole-document parse with pugixml makes of a document, reported as the push tokenizer
// reports it: the reference the tokenizer's tests and fuzz target compare it with. The options
// are those the response reader parsed with before it read as the bytes arrive.
#pragma once

#include "client/xml/XmlTokenizer.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace zeltest {

namespace detail {
inline void reportNode(zel::XmlHandler& handler, pugi::xml_node n) {
  switch (n.type()) {
    case pugi::node_element: {
      std::vector<zel::XmlAttribute> attributes;
      for (pugi::xml_attribute a : n.attributes()) attributes.push_back({a.name(), a.value()});
      handler.startElement(n.name(), attributes);
      if (*n.value() != '\0') handler.text(n.value(), zel::XmlTextKind::Text);
      for (pugi::xml_node c : n.children()) reportNode(handler, c);
      handler.endElement();
      break;
    }
    case pugi::node_pcdata:
      if (*n.value() != '\0') handler.text(n.value(), zel::XmlTextKind::Text);
      break;
    case pugi::node_cdata:
      if (n.parent().type() == pugi::node_element) handler.text(n.value(), zel::XmlTextKind::CData);
      break;
    case pugi::node_doctype:
      handler.doctype();
      break;
    default:
      break;
  }
}
}  // namespace detail

// Reports the document's events to the handler; false when pugixml refuses the document.
inline bool pugixmlEvents(std::string doc, zel::XmlHandler& handler) {
  pugi::xml_document d;
  constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_embed_pcdata |
                               pugi::parse_ws_pcdata_single | pugi::parse_doctype;
  if (!d.load_buffer_inplace(doc.data(), doc.size(), options, pugi::encoding_auto)) return false;
  for (pugi::xml_node c : d.children()) detail::reportNode(handler, c);
  return true;
}

}  // namespace zeltest
