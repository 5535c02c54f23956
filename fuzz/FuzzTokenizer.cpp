// Feeds arbitrary bytes to the push tokenizer in pieces whose sizes come from the input's first
// bytes, and holds it to two things: the events (and the error, if any) are those of the whole
// input in one piece, and they are those of the whole-document parse the tokenizer stands in
// for (pugixml with the reader's options): the same documents taken, the same content reported.
// Input: one byte n (how many sizes follow, n % 8 + 1), n piece sizes (each byte + 1), the
// document.
#include "client/xml/XmlTokenizer.h"
#include "tests/support/PugixmlEvents.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Recorder final : zel::XmlHandler {
  std::string events;
  void startElement(std::string_view qname, std::span<const zel::XmlAttribute> attributes) override {
    events += '<';
    events += qname;
    for (const zel::XmlAttribute& a : attributes) {
      events += ' ';
      events += a.name;
      events += '=';
      events += a.value;
    }
    events += ">|";
  }
  void text(std::string_view text, zel::XmlTextKind kind) override {
    if (text.empty() && kind != zel::XmlTextKind::CData) fail("an empty text");
    events += kind == zel::XmlTextKind::CData ? "C:" : "T:";
    events += text;
    events += '|';
  }
  void endElement() override { events += "</>|"; }
  void doctype() override { events += "!doctype|"; }
  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "tokenizer: %s\n", what);
    std::abort();
  }
};

struct Outcome {
  std::string events;
  std::optional<zel::XmlSyntaxError> error;
};

Outcome tokenize(std::string_view doc, const std::vector<std::size_t>& sizes) {
  Recorder r;
  zel::XmlTokenizer t(r);
  Outcome out;
  try {
    for (std::size_t i = 0; !doc.empty(); ++i) {
      const std::size_t n = std::min(doc.size(), sizes[i % sizes.size()]);
      t.feed(doc.substr(0, n));
      doc.remove_prefix(n);
    }
    t.finish();
  } catch (const zel::XmlSyntaxError& e) {
    out.error = e;
  }
  out.events = std::move(r.events);
  return out;
}

std::optional<std::string> reference(std::string doc) {
  Recorder r;
  if (!zeltest::pugixmlEvents(std::move(doc), r)) return std::nullopt;
  return std::move(r.events);
}

// A NUL character: the whole-document parse takes it for the end of the document, and lets it
// stand for the document's last character, which a tokenizer that reads as the bytes arrive
// cannot know. The two differ there by design; such documents are compared with themselves only.
bool holdsNul(std::string_view doc) {
  if (doc.size() < 4) return doc.find('\0') != std::string_view::npos;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(doc[i]); };
  std::size_t unit = 1;
  if ((b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) ||
      (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
      (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<') || (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0))
    unit = 4;
  else if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0 && b(1) == '<') ||
           (b(0) == '<' && b(1) == 0))
    unit = 2;
  for (std::size_t i = 0; i + unit <= doc.size(); i += unit)
    if (doc.substr(i, unit).find_first_not_of('\0') == std::string_view::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = data[0] % 8 + 1;
  if (size < 1 + count) return 0;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < count; ++i) sizes.push_back(std::size_t{data[1 + i]} + 1);
  const std::string_view doc(reinterpret_cast<const char*>(data + 1 + count), size - 1 - count);

  const Outcome whole = tokenize(doc, {doc.size() + 1});
  const Outcome pieces = tokenize(doc, sizes);
  if (pieces.events != whole.events) Recorder::fail("other events in pieces");
  if (pieces.error.has_value() != whole.error.has_value()) Recorder::fail("another outcome in pieces");
  if (pieces.error &&
      (pieces.error->offset != whole.error->offset || pieces.error->description != whole.error->description))
    Recorder::fail("another error in pieces");

  if (holdsNul(doc)) return 0;
  const std::optional<std::string> expected = reference(std::string(doc));
  if (expected.has_value() == whole.error.has_value()) Recorder::fail("another outcome than the whole-document parse");
  if (expected && *expected != whole.events) Recorder::fail("other events than the whole-document parse");
  return 0;
}
