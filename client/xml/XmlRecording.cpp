/*
 * Keeps an XML element as one flat string of events, to be read again later. A start event holds
 * the name, the attribute count and the attributes; a text event holds its text; an end event is
 * its tag byte alone. startElement, text and endElement append until the outermost element closes,
 * and the readers step through the string with a Cursor. A position given to them is the offset of
 * a start event, 0 for the recorded element or one that children returned.
 */
#include "XmlRecording.h"

#include "XmlNames.h"

namespace zel {
namespace {

// Texts may contain these letters too, so a reader finds the next event only by consuming the
// current one completely.
enum Event : char { Start = 'S', Text = 'T', CData = 'C', End = 'E' };

// Seven bits a byte, the last byte's high bit clear: most lengths take one byte.
void putLength(std::string& out, std::size_t n) {
  // Low bits go first: 300 is written as 0xAC 0x02, its low seven bits 0x2C with the high bit set,
  // then 2.
  while (n >= 0x80) {
    out += static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  out += static_cast<char>(n);
}
void putText(std::string& out, std::string_view text) {
  putLength(out, text.size());
  out.append(text);
}

// Reads the layout the put functions write and must start at an event. It holds a reference, and
// its texts are views, so the string has to outlive both and stay unchanged.
class Cursor {
 public:
  Cursor(const std::string& events, std::size_t at) : events_(events), at_(at) {}
  [[nodiscard]] bool atEnd() const { return at_ >= events_.size(); }
  [[nodiscard]] std::size_t at() const { return at_; }
  char event() { return events_[at_++]; }
  std::size_t length() {
    std::size_t n = 0;
    for (unsigned shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(events_[at_++]);
      // Undoes putLength: 0xAC 0x02 gives 44 + (2 << 7) = 300.
      n |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return n;
    }
  }
  std::string_view text() {
    const std::size_t n = length();
    const std::string_view t(events_.data() + at_, n);
    at_ += n;
    return t;
  }

 private:
  const std::string& events_;
  std::size_t at_;
};

// Reads a start event's name and attributes; the attribute views point into the events.
std::string_view readStart(Cursor& c, std::vector<XmlAttribute>& attributes) {
  const std::string_view name = c.text();
  const std::size_t count = c.length();
  attributes.clear();
  for (std::size_t i = 0; i < count; ++i) {
    // Read in a statement of its own, since the name comes before the value in the events.
    const std::string_view n = c.text();
    attributes.push_back({n, c.text()});
  }
  return name;
}

void escape(std::string& out, std::string_view text, bool attribute) {
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        // A parser turns a raw line break or tab in an attribute value into a space; as a
        // reference such as "&#10;" it survives.
        if (attribute && (ch == '\n' || ch == '\t' || ch == '\r'))
          out += "&#" + std::to_string(static_cast<int>(ch)) + ";";
        else
          out += ch;
    }
  }
}

}  // namespace

XmlRecording::XmlRecording(std::string_view qname, std::span<const XmlAttribute> attributes,
                           std::shared_ptr<const NamespaceScope::Declarations> namespaces)
    : namespaces_(std::move(namespaces)) {
  // Its reader has entered the element's attributes already, so the snapshot holds the
  // element's own declarations too; replay enters them once more, which changes no prefix.
  startElement(qname, attributes);
  // Offset 1 skips the start tag byte. The name is kept as offset and size because events_ still
  // grows and may move: for "soap:Body" they are 2 and 9.
  Cursor c(events_, 1);
  nameSize_ = static_cast<std::uint32_t>(c.length());
  nameAt_ = static_cast<std::uint32_t>(c.at());
}

void XmlRecording::startElement(std::string_view qname, std::span<const XmlAttribute> attributes) {
  events_ += Start;
  putText(events_, qname);
  putLength(events_, attributes.size());
  for (const XmlAttribute& a : attributes) {
    putText(events_, a.name);
    putText(events_, a.value);
  }
  ++open_;
}

void XmlRecording::text(std::string_view text, XmlTextKind kind) {
  events_ += kind == XmlTextKind::CData ? CData : Text;
  putText(events_, text);
}

// True when the end belongs to the recorded element itself, whose start the constructor counted in
// open_.
bool XmlRecording::endElement() {
  events_ += End;
  if (--open_ != 0) return false;
  events_.shrink_to_fit();  // kept until the end, perhaps among a great many
  return true;
}

// Feeds the events to the handler as if they were being parsed, with prefixes resolved as at the
// recorded place and not by what scope holds now. Without an exception scope is left as it was
// found.
void XmlRecording::replay(XmlHandler& handler, NamespaceScope& scope, std::size_t from) const {
  scope.enterIsolated(*namespaces_);
  std::vector<XmlAttribute> attributes;
  // A child read on its own sees the declarations of the recorded element too.
  const bool child = from != 0;
  if (child) {
    Cursor root(events_, 0);
    root.event();
    readStart(root, attributes);
    scope.enter(attributes);
  }
  std::size_t depth = 0;
  Cursor c(events_, from);
  while (!c.atEnd()) {
    const char event = c.event();
    if (event == Start) {
      const std::string_view name = readStart(c, attributes);
      // Entered before the handler hears of the start and left after it hears of the end, so that
      // it can resolve the element's own prefixes in both calls.
      scope.enter(attributes);
      ++depth;
      // The attribute list is reused for the next start event, so the handler must not keep the
      // span.
      handler.startElement(name, attributes);
    } else if (event == End) {
      handler.endElement();
      scope.leave();
      // Stops at the end of the element begun at from; otherwise a child's following siblings
      // would be replayed too.
      if (--depth == 0) break;
    } else {
      handler.text(c.text(), event == CData ? XmlTextKind::CData : XmlTextKind::Text);
    }
  }
  if (child) scope.leave();
  scope.leave();
}

// Lists the direct children: for <a><b><c/></b><d/></a> it gives b and d, each with the offset
// that replay, toXml and textAt take. The names are views into the recording.
std::vector<std::pair<std::size_t, std::string_view>> XmlRecording::children() const {
  std::vector<std::pair<std::size_t, std::string_view>> out;
  std::vector<XmlAttribute> attributes;
  std::size_t depth = 0;
  Cursor c(events_, 0);
  while (!c.atEnd()) {
    // Taken before the tag byte is read, so the offset points at the start event itself.
    const std::size_t at = c.at();
    const char event = c.event();
    if (event == Start) {
      const std::string_view name = readStart(c, attributes);
      if (++depth == 2) out.emplace_back(at, name);
    } else if (event == End) {
      --depth;
    } else {
      // The text is not wanted, but must be read to reach the next event.
      c.text();
    }
  }
  return out;
}

// Writes the element at from as markup, for quoting. Events are added whole until the size passes
// maxBytes; the surplus is cut afterwards, and the note about the cut comes on top of the limit.
std::string XmlRecording::toXml(std::size_t from, std::size_t maxBytes) const {
  std::string out;
  std::vector<XmlAttribute> attributes;
  std::vector<std::string_view> open;
  bool tagOpen = false;  // "<name attributes" written, its end not yet: empty so far
  const auto closeTag = [&] {
    if (tagOpen) out += '>';
    tagOpen = false;
  };
  Cursor c(events_, from);
  // A text of exactly maxBytes goes on, so the cut is noted only when something really followed.
  while (!c.atEnd() && out.size() <= maxBytes) {
    const char event = c.event();
    if (event == Start) {
      closeTag();
      const std::string_view name = readStart(c, attributes);
      open.push_back(name);
      out += '<';
      out += name;
      for (const XmlAttribute& a : attributes) {
        out += ' ';
        out += a.name;
        out += "=\"";
        escape(out, a.value, true);
        out += '"';
      }
      tagOpen = true;
    } else if (event == End) {
      // Still open means that nothing was written inside, so <a> </a> comes out as <a/>.
      if (tagOpen)
        out += "/>";
      else
        out += "</" + std::string(open.back()) + '>';
      tagOpen = false;
      open.pop_back();
      if (open.empty()) break;
    } else if (event == CData) {
      closeTag();
      out += "<![CDATA[";
      // Not escaped, since & and < stand for themselves inside CDATA.
      out += c.text();
      out += "]]>";
    } else if (const std::string_view t = c.text(); !isBlank(t)) {
      // Text of white space alone counts for nothing in a quote.
      closeTag();
      escape(out, t, false);
    }
  }
  if (out.size() > maxBytes) {
    out.resize(maxBytes);
    out += "... (cut at " + std::to_string(maxBytes) + " bytes)";
  }
  return out;
}

// Returns the first run of text, plain or CDATA, that lies directly in the element at this offset
// and is not blank. Text of children is passed over: <a><b>x</b> y</a> gives " y", untrimmed.
// Without such text the result is empty.
std::string_view XmlRecording::textAt(std::size_t at) const {
  std::vector<XmlAttribute> attributes;
  std::size_t depth = 0;
  Cursor c(events_, at);
  while (!c.atEnd()) {
    const char event = c.event();
    if (event == Start) {
      readStart(c, attributes);
      ++depth;
    } else if (event == End) {
      if (--depth == 0) break;
    } else if (const std::string_view t = c.text(); depth == 1 && !isBlank(t)) {
      return t;
    }
  }
  return {};
}

}  // namespace zel
