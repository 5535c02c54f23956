#include "ExpatEvents.h"

#include <expat.h>

#include <string>
#include <vector>

namespace zeltest {
namespace {

// The code unit of a document expat reads: its size and byte order, from its first bytes.
struct Unit {
  std::size_t size = 1;
  bool bigEndian = false;
};

Unit unitOf(std::string_view d) {
  const auto b = [&](std::size_t i) { return i < d.size() ? static_cast<unsigned char>(d[i]) : 0xFFu; };
  if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == '<')) return {2, true};
  if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == '<' && b(1) == 0)) return {2, false};
  return {};
}

bool isUtf32(std::string_view d) {
  const auto starts = [&](std::string_view head) { return d.substr(0, head.size()) == head; };
  using namespace std::string_view_literals;
  return starts("\0\0\xFE\xFF"sv) || starts("\xFF\xFE\0\0"sv) || starts("\0\0\0<"sv) || starts("<\0\0\0"sv);
}

// Turns expat's callbacks into the tokenizer's events: a run of text between two pieces of
// markup is one event; white space only (as written) is kept only as an element's whole content
// before its end tag, with no child before it.
class Bridge {
 public:
  Bridge(std::string_view doc, zel::XmlHandler& handler) : doc_(doc), unit_(unitOf(doc)), handler_(handler) {}

  bool run(XML_Parser parser) {
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Bridge::onStart, &Bridge::onEnd);
    XML_SetCharacterDataHandler(parser, &Bridge::onText);
    XML_SetCdataSectionHandler(parser, &Bridge::onCdataStart, &Bridge::onCdataEnd);
    XML_SetCommentHandler(parser, &Bridge::onComment);
    XML_SetProcessingInstructionHandler(parser, &Bridge::onPi);
    XML_SetStartDoctypeDeclHandler(parser, &Bridge::onDoctype);
    XML_SetUnknownEncodingHandler(parser, &Bridge::onUnknownEncoding, this);
    return XML_Parse(parser, doc_.data(), static_cast<int>(doc_.size()), XML_TRUE) == XML_STATUS_OK;
  }
  bool judged() const { return !unknownEncoding_ && !doctype_; }

 private:
  struct Open {
    bool hasText = false;
    bool hasChild = false;
  };

  static Bridge& of(void* data) { return *static_cast<Bridge*>(data); }

  // Whether the text expat just reported stands as written: white space, not a reference.
  bool rawIsBlank() const {
    const auto at = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_));
    const auto count = static_cast<std::size_t>(XML_GetCurrentByteCount(parser_));
    const std::string_view raw = doc_.substr(at, count);
    for (std::size_t i = 0; i + unit_.size <= raw.size(); i += unit_.size) {
      std::uint32_t c = 0;
      for (std::size_t k = 0; k < unit_.size; ++k)
        c |= static_cast<std::uint32_t>(static_cast<unsigned char>(raw[i + k]))
             << (8 * (unit_.bigEndian ? unit_.size - 1 - k : k));
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
  }

  // The text run so far ends at a piece of markup; `endTag` when that is the element's end.
  void flush(bool endTag) {
    if (open_.empty() || !inRun_) {
      inRun_ = false;
      return;
    }
    inRun_ = false;
    Open& e = open_.back();
    if (blank_ && (!endTag || e.hasChild)) return;
    if (!e.hasText && !e.hasChild)
      e.hasText = true;
    else
      e.hasChild = true;
    if (!run_.empty()) handler_.text(run_, zel::XmlTextKind::Text);
  }

  static void onStart(void* data, const XML_Char* name, const XML_Char** atts) {
    Bridge& b = of(data);
    b.flush(false);
    if (!b.open_.empty()) b.open_.back().hasChild = true;
    std::vector<zel::XmlAttribute> attributes;
    for (const XML_Char** a = atts; *a != nullptr; a += 2) attributes.push_back({a[0], a[1]});
    b.handler_.startElement(name, attributes);
    b.open_.push_back({});
  }
  static void onEnd(void* data, const XML_Char*) {
    Bridge& b = of(data);
    b.flush(true);
    b.open_.pop_back();
    b.handler_.endElement();
  }
  static void onText(void* data, const XML_Char* s, int len) {
    Bridge& b = of(data);
    if (b.inCdata_) {
      b.cdata_.append(s, static_cast<std::size_t>(len));
      return;
    }
    if (!b.inRun_) {
      b.inRun_ = true;
      b.blank_ = true;
      b.run_.clear();
    }
    b.run_.append(s, static_cast<std::size_t>(len));
    if (b.blank_ && !b.rawIsBlank()) b.blank_ = false;
  }
  static void onCdataStart(void* data) {
    Bridge& b = of(data);
    b.flush(false);
    b.inCdata_ = true;
    b.cdata_.clear();
  }
  static void onCdataEnd(void* data) {
    Bridge& b = of(data);
    b.inCdata_ = false;
    if (b.open_.empty()) return;
    b.open_.back().hasChild = true;
    b.handler_.text(b.cdata_, zel::XmlTextKind::CData);
  }
  static void onComment(void* data, const XML_Char*) { of(data).flush(false); }
  static void onPi(void* data, const XML_Char*, const XML_Char*) { of(data).flush(false); }
  static void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    of(data).doctype_ = true;
    of(data).handler_.doctype();
  }
  static int onUnknownEncoding(void* data, const XML_Char*, XML_Encoding*) {
    of(data).unknownEncoding_ = true;
    return XML_STATUS_ERROR;
  }

  std::string_view doc_;
  Unit unit_;
  zel::XmlHandler& handler_;
  XML_Parser parser_ = nullptr;
  std::vector<Open> open_;
  std::string run_, cdata_;
  bool inRun_ = false, blank_ = true, inCdata_ = false;
  bool doctype_ = false, unknownEncoding_ = false;
};

// Swallows events: the namespace-processing parse only judges.
struct Nothing final : zel::XmlHandler {
  void startElement(std::string_view, std::span<const zel::XmlAttribute>) override {}
  void text(std::string_view, zel::XmlTextKind) override {}
  void endElement() override {}
  void doctype() override {}
};

}  // namespace

std::optional<bool> expatEvents(std::string_view doc, zel::XmlHandler& handler) {
  if (isUtf32(doc)) return std::nullopt;
  // Well-formedness with namespaces first; then the names as written, from a parse without.
  Nothing nothing;
  Bridge judge(doc, nothing);
  XML_Parser withNamespaces = XML_ParserCreateNS(nullptr, '\x01');
  const bool wellFormed = judge.run(withNamespaces);
  XML_ParserFree(withNamespaces);
  if (!judge.judged()) return std::nullopt;
  if (!wellFormed) return false;
  Bridge events(doc, handler);
  XML_Parser plain = XML_ParserCreate(nullptr);
  const bool taken = events.run(plain);
  XML_ParserFree(plain);
  return taken;
}

}  // namespace zeltest
