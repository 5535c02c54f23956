// A push tokenizer for the XML a SOAP message is made of: bytes go in as they arrive, in
// pieces of any size, and elements and text come out as soon as they are complete. Nothing is
// kept but the piece of markup or text still incomplete at the end of a piece, the names of the
// open elements and the namespace prefixes bound.
//
// It reads what SOAP messages use: elements, attributes, character data, CDATA sections,
// character and the five predefined entity references; comments and processing instructions
// are passed over, a document type declaration is reported and passed over (its entities are
// never defined or expanded: a reference to one is an undefined entity). UTF-8 (and UTF-16 or
// UTF-32, or ISO-8859-1 when the XML declaration names it, turned into UTF-8 here). Line ends
// are normalised to "\n" in text; white space in attribute values becomes spaces.
//
// Only well-formed XML with well-formed namespaces is taken: one document element with nothing
// but comments, processing instructions and white space around it, the XML declaration only at
// the start, references only to characters XML allows, no attribute twice, no prefix that is
// not bound. Anything else is an XmlSyntaxError with the place it was found.
//
// White space: text of nothing but white space (as written, before references are replaced) is
// reported only where it is an element's whole content up to its end tag: there it may be a
// string's whole value; elsewhere it is insignificant in a SOAP message.
#pragma once

#include "XmlLimits.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zel {

struct XmlAttribute {
  std::string_view name;   // as written, prefix and all
  std::string_view value;  // references replaced, line ends normalised
};

enum class XmlTextKind : std::uint8_t { Text, CData };

// What the tokenizer reports, in document order. The views are valid during the call only.
class XmlHandler {
 public:
  virtual void startElement(std::string_view qname, std::span<const XmlAttribute> attributes) = 0;
  // One run of character data between two pieces of markup, or one CDATA section, directly
  // inside the innermost open element. Only a CDATA section may be empty.
  virtual void text(std::string_view text, XmlTextKind kind) = 0;
  virtual void endElement() = 0;
  // A document type declaration, before the document element.
  virtual void doctype() = 0;

 protected:
  ~XmlHandler() = default;
};

// Malformed XML, or XML beyond one of the limits: what is wrong and the byte offset where it
// was found (in the UTF-8 text).
struct XmlSyntaxError {
  std::string description;
  std::uint64_t offset = 0;
  bool limitPassed = false;  // well-formed so far, but larger in its shape than the limits allow
};

class XmlTokenizer {
 public:
  explicit XmlTokenizer(XmlHandler& handler, const XmlLimits& limits = {});
  ~XmlTokenizer();
  XmlTokenizer(const XmlTokenizer&) = delete;
  XmlTokenizer& operator=(const XmlTokenizer&) = delete;

  // The next bytes of the document. Throws XmlSyntaxError; after that the tokenizer takes
  // nothing more. A piece of markup or text cut at the end of the bytes is held until it is
  // complete, up to the limit on its size.
  void feed(std::string_view bytes);
  // The end of the document: throws XmlSyntaxError when it is cut off (an open element, an
  // unfinished piece of markup) or holds no element.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zel
