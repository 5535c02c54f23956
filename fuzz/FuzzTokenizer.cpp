// Feeds arbitrary bytes to the push tokenizer in pieces whose sizes come from the input's first
// bytes, and holds it to two things: the events (and the error, if any) are those of the whole
// input in one piece, and they are those of a conforming parser (expat, with namespaces): the same
// documents taken, the same content reported.
// Input: one byte n (how many sizes follow, n % 8 + 1), n piece sizes (each byte + 1), the
// document.
#include "client/xml/XmlTokenizer.h"
#include "tests/support/ExpatEvents.h"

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

// The documents the two are held to agree on: where they differ by design, the tokenizer leaves
// the checks of UTF-8, of names beyond ASCII and of UTF-16's surrogates to the reader, takes a
// few more names of encodings, and leaves a document type's entities undefined. So every
// character must be ASCII, which in UTF-16 is a check of its units: a character beyond ASCII
// (U+2F3E, say) can be made of bytes below 0x80.
bool comparable(std::string_view doc) {
  if (doc.find("encoding") != std::string_view::npos || doc.find("<!DOCTYPE") != std::string_view::npos) return false;
  const bool bigEndian16 = doc.size() >= 2 && doc[0] == '\0' && doc[1] == '<';
  const bool littleEndian16 = doc.size() >= 2 && doc[0] == '<' && doc[1] == '\0';
  if (!bigEndian16 && !littleEndian16) {
    for (const char c : doc)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
  if (doc.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < doc.size(); i += 2) {
    const unsigned char high = static_cast<unsigned char>(doc[bigEndian16 ? i : i + 1]);
    const unsigned char low = static_cast<unsigned char>(doc[bigEndian16 ? i + 1 : i]);
    if (high != 0 || low >= 0x80) return false;
  }
  return true;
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

  if (!comparable(doc)) return 0;
  Recorder expat;
  const std::optional<bool> taken = zeltest::expatEvents(doc, expat);
  if (!taken) return 0;
  if (*taken == whole.error.has_value()) Recorder::fail("another outcome than the conforming parser");
  if (*taken && expat.events != whole.events) Recorder::fail("other events than the conforming parser");
  return 0;
}
