// The push tokenizer: what it reports for each kind of markup, the same whatever the pieces the
// bytes arrive in, and the same as the whole-document parse it stands in for (pugixml with the
// reader's options) on every document of the tables.
#include "PugixmlEvents.h"
#include "client/xml/XmlTokenizer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using zel::XmlSyntaxError;
using namespace std::string_literals;

// Writes each event as a short line: "<a x=1>", "T:text", "C:cdata", "</>", "!doctype",
// joined with '|'.
struct Recorder final : zel::XmlHandler {
  std::string events;
  void add(const std::string& e) { events += (events.empty() ? "" : "|") + e; }
  void startElement(std::string_view qname, std::span<const zel::XmlAttribute> attributes) override {
    std::string e = "<" + std::string(qname);
    for (const zel::XmlAttribute& a : attributes) e += " " + std::string(a.name) + "=" + std::string(a.value);
    add(e + ">");
  }
  void text(std::string_view text, zel::XmlTextKind kind) override {
    EXPECT_TRUE(!text.empty() || kind == zel::XmlTextKind::CData) << "only a CDATA section may be empty";
    add((kind == zel::XmlTextKind::CData ? "C:" : "T:") + std::string(text));
  }
  void endElement() override { add("</>"); }
  void doctype() override { add("!doctype"); }
};

struct Outcome {
  std::string events;
  std::optional<XmlSyntaxError> error;
};

// Feeds the document in pieces of the given sizes (the last one repeated), then finishes.
Outcome tokenize(std::string_view doc, const std::vector<std::size_t>& sizes) {
  Recorder r;
  zel::XmlTokenizer t(r);
  Outcome out;
  try {
    std::size_t i = 0;
    while (!doc.empty()) {
      const std::size_t n = std::min(doc.size(), std::max<std::size_t>(1, sizes[std::min(i++, sizes.size() - 1)]));
      t.feed(doc.substr(0, n));
      doc.remove_prefix(n);
    }
    t.finish();
  } catch (const XmlSyntaxError& e) {
    out.error = e;
  }
  out.events = r.events;
  return out;
}

// The splits every document is fed in: whole, byte by byte, and a few fixed random ones.
std::vector<std::vector<std::size_t>> splits(std::size_t length) {
  std::vector<std::vector<std::size_t>> all = {{length + 1}, {1}, {2}, {3}, {7}};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<std::size_t> size(1, seed * 5);
    std::vector<std::size_t> s;
    for (std::size_t total = 0; total < length; total += s.back()) s.push_back(size(gen));
    all.push_back(s);
  }
  return all;
}

// Tokenizes with every split; all must agree, events before an error included.
Outcome tokenizeEverySplit(std::string_view doc) {
  const Outcome whole = tokenize(doc, {doc.size() + 1});
  for (const auto& s : splits(doc.size())) {
    const Outcome o = tokenize(doc, s);
    EXPECT_EQ(o.events, whole.events) << "split starting " << s[0] << " of: " << doc;
    EXPECT_EQ(o.error.has_value(), whole.error.has_value()) << doc;
    if (o.error && whole.error) {
      EXPECT_EQ(o.error->offset, whole.error->offset) << doc;
      EXPECT_EQ(o.error->description, whole.error->description) << doc;
    }
  }
  return whole;
}

// The same events from the whole-document parse the tokenizer stands in for; nullopt when it
// refuses the document.
std::optional<std::string> reference(std::string doc) {
  Recorder r;
  if (!zeltest::pugixmlEvents(std::move(doc), r)) return std::nullopt;
  return r.events;
}

struct Accepted {
  std::string doc, events;
};

void expectAccepted(const std::vector<Accepted>& cases) {
  for (const Accepted& c : cases) {
    const Outcome o = tokenizeEverySplit(c.doc);
    EXPECT_FALSE(o.error) << c.doc << ": " << o.error->description << " at " << o.error->offset;
    EXPECT_EQ(o.events, c.events) << c.doc;
    EXPECT_EQ(reference(c.doc), std::optional(c.events)) << "the whole-document parse differs on: " << c.doc;
  }
}

TEST(XmlTokenizer, ElementsAndAttributes) {
  expectAccepted({
      {"<a/>", "<a>|</>"},
      {"<a></a>", "<a>|</>"},
      {"<a ></a >", "<a>|</>"},
      {"<ns:a-b.c_1 x='1' y = \"2\"\t/>", "<ns:a-b.c_1 x=1 y=2>|</>"},
      {"<a><b><c/></b><b/></a>", "<a>|<b>|<c>|</>|</>|<b>|</>|</>"},
      {"<\xC3\xA4 \xC3\xB6=\"v\"/>", "<\xC3\xA4 \xC3\xB6=v>|</>"},
      // Quotes of the other kind, '<' and '>' inside a value: taken as they are.
      {"<a x=\"it's <b>\" y='say \"hi\"'/>", "<a x=it's <b> y=say \"hi\">|</>"},
      {"<a x=''/>", "<a x=>|</>"},
      // Duplicate attributes are not checked.
      {"<a x='1' x='2'/>", "<a x=1 x=2>|</>"},
      {"<a\n\tx\n=\n'1'\n/>", "<a x=1>|</>"},
  });
}

TEST(XmlTokenizer, ReferencesAndLineEnds) {
  expectAccepted({
      {"<a>&lt;&gt;&amp;&apos;&quot;</a>", "<a>|T:<>&'\"|</>"},
      {"<a>&#65;&#x42;&#x6a;&#xE4;&#x20AC;&#x1F600;</a>", "<a>|T:ABj\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80|</>"},
      // Anything else beginning with '&' stays as written.
      {"<a>&nbsp; &am &#; &#x; &#12a; & &amp</a>", "<a>|T:&nbsp; &am &#; &#x; &#12a; & &amp|</>"},
      {"<a>&am&amp;</a>", "<a>|T:&am&|</>"},
      {"<a x='&lt;&#x41;&foo;'/>", "<a x=<A&foo;>|</>"},
      {"<a>1\r\n2\r3\n4</a>", "<a>|T:1\n2\n3\n4|</>"},
      {"<a x='1\r\n2\r3\t4'/>", "<a x=1\n2\n3\t4>|</>"},
      // A reference to character 0 ends the text there.
      {"<a>ab&#0;cd</a>", "<a>|T:ab|</>"},
  });
}

TEST(XmlTokenizer, CDataSections) {
  expectAccepted({
      {"<a><![CDATA[<b>&amp;]]]]></a>", "<a>|C:<b>&amp;]]|</>"},
      {"<a><![CDATA[1\r\n2\r3]]></a>", "<a>|C:1\n2\n3|</>"},
      {"<a>x<![CDATA[y]]>z</a>", "<a>|T:x|C:y|T:z|</>"},
      {"<a><![CDATA[ ]]></a>", "<a>|C: |</>"},
      // An empty section is reported (it is a child node), and the white space after it is not.
      {"<a><![CDATA[]]> </a>", "<a>|C:|</>"},
      {"<![CDATA[x]]><a/>", "<a>|</>"},
  });
}

TEST(XmlTokenizer, WhiteSpaceIsKeptOnlyAsAnElementsContentBeforeItsEndTag) {
  expectAccepted({
      {"<s> </s>", "<s>|T: |</>"},
      {"<s>\r\n\t</s>", "<s>|T:\n\t|</>"},
      {"<s> <x/> </s>", "<s>|<x>|</>|</>"},
      {"<s>a<!--c--> </s>", "<s>|T:a|T: |</>"},
      {"<s>a<!--c-->b<!--c--> </s>", "<s>|T:a|T:b|</>"},
      {"<s> <!--c--> </s>", "<s>|T: |</>"},
      {"<s> <?pi?> </s>", "<s>|T: |</>"},
      {"<s><![CDATA[x]]> </s>", "<s>|C:x|</>"},
      // Blank as written: a reference to a space is text.
      {"<s> &#32; <x/> </s>", "<s>|T:   |<x>|</>|</>"},
      {"<s>  a  </s>", "<s>|T:  a  |</>"},
      {"<e>\n  <s> </s>\n  <t>\n  </t>\n</e>", "<e>|<s>|T: |</>|<t>|T:\n  |</>|</>"},
  });
}

TEST(XmlTokenizer, PrologAndOutsideTheDocumentElement) {
  expectAccepted({
      {"\xEF\xBB\xBF<a/>", "<a>|</>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<a/>\n<!-- d --><?pi x?>\n", "<a>|</>"},
      // Text outside the elements is passed over; further elements are reported.
      {"junk<a/>more<b>x</b> ", "<a>|</>|<b>|T:x|</>"},
      {"<a/>\0<<<garbage"s, "<a>|</>"},
      {"<a><?xml version='1.0'?>x</a>", "<a>|T:x|</>"},
      {"<a><!-- - -- -> --->x</a>", "<a>|T:x|</>"},
  });
}

TEST(XmlTokenizer, DocumentTypeDeclarations) {
  expectAccepted({
      {"<!DOCTYPE a><a/>", "!doctype|<a>|</>"},
      {"<!DOCTYPE a SYSTEM \"a>b.dtd\"><a>&e;</a>", "!doctype|<a>|T:&e;|</>"},
      {"<?xml version='1.0'?>\n<!DOCTYPE a [\n  <!ENTITY e \"<b>x</b>\">\n  <!ENTITY f '>'>\n"
       "  <!-- > --><?pi > ?>\n  <!ELEMENT a (#PCDATA)>\n  <![IGNORE[ <![ x ]]> > ]]>\n]>\n<a>&e;&f;</a>",
       "!doctype|<a>|T:&e;&f;|</>"},
      {"<a/><!DOCTYPE a>", "<a>|</>|!doctype"},
  });
}

TEST(XmlTokenizer, Latin1IsTurnedIntoUtf8) {
  expectAccepted({
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x='\xE4'>\xFC\xDF</a>",
       "<a x=\xC3\xA4>|T:\xC3\xBC\xC3\x9F|</>"},
      {"<?xml version='1.0' encoding = 'latin1' ?><\xC4/>", "<\xC3\x84>|</>"},
      {"<?xml version='1.0' encoding='iso-8859-1'?><a>&#xE4;\xE4</a>", "<a>|T:\xC3\xA4\xC3\xA4|</>"},
      // Named otherwise, or not in the declaration's first place: bytes pass unchanged.
      {"<?xml version='1.0' encoding='ISO-8859-15'?><a>\xE4</a>", "<a>|T:\xE4|</>"},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='latin1'?><a>\xC3\xA4</a>", "<a>|T:\xC3\xA4|</>"},
      {" <?xml version='1.0' encoding='latin1'?><a>\xC3\xA4</a>", "<a>|T:\xC3\xA4|</>"},
  });
}

// Code units of `size` bytes (2 or 4), each of the given values, in the given byte order.
std::string units(std::initializer_list<std::uint32_t> values, std::size_t size, bool bigEndian) {
  std::string out;
  for (const std::uint32_t v : values)
    for (std::size_t i = 0; i < size; ++i) out += static_cast<char>((v >> (8 * (bigEndian ? size - 1 - i : i))) & 0xFF);
  return out;
}

TEST(XmlTokenizer, Utf16AndUtf32AreTurnedIntoUtf8) {
  // <a x="ä">€😀</a> with U+1F600 as a surrogate pair in UTF-16; a lone surrogate is left out.
  const auto doc16 = [](bool bigEndian, bool bom, std::initializer_list<std::uint32_t> text) {
    std::string d = bom ? units({0xFEFF}, 2, bigEndian) : "";
    d += units({'<', 'a', ' ', 'x', '=', '"', 0xE4, '"', '>'}, 2, bigEndian);
    d += units(text, 2, bigEndian);
    return d + units({'<', '/', 'a', '>'}, 2, bigEndian);
  };
  const auto doc32 = [](bool bigEndian, bool bom) {
    std::string d = bom ? units({0xFEFF}, 4, bigEndian) : "";
    return d + units({'<', 'a', ' ', 'x', '=', '"', 0xE4, '"', '>', 0x20AC, 0x1F600, '<', '/', 'a', '>'}, 4, bigEndian);
  };
  const std::string events = "<a x=\xC3\xA4>|T:\xE2\x82\xAC\xF0\x9F\x98\x80|</>";
  expectAccepted({
      {doc16(false, true, {0x20AC, 0xD83D, 0xDE00}), events},
      {doc16(true, true, {0x20AC, 0xD83D, 0xDE00}), events},
      {doc16(false, false, {0x20AC, 0xD83D, 0xDE00}), events},
      {doc16(true, false, {0xDE00, 0x20AC, 0xD83D, 0xD83D, 0xDE00, 0xD800}), events},
      {doc32(false, true), events},
      {doc32(true, true), events},
      {doc32(false, false), events},
      {doc32(true, false), events},
  });
}

TEST(XmlTokenizer, DeepNestingNeedsNoRecursion) {
  constexpr int depth = 100000;
  std::string doc;
  for (int i = 0; i < depth; ++i) doc += "<e>";
  doc += "x";
  for (int i = 0; i < depth; ++i) doc += "</e>";
  struct Counter final : zel::XmlHandler {
    int level = 0, deepest = 0, texts = 0;
    void startElement(std::string_view, std::span<const zel::XmlAttribute>) override {
      deepest = std::max(deepest, ++level);
    }
    void text(std::string_view, zel::XmlTextKind) override { ++texts; }
    void endElement() override { --level; }
    void doctype() override {}
  } counter;
  zel::XmlTokenizer t(counter);
  for (std::size_t i = 0; i < doc.size(); i += 1000) t.feed(std::string_view(doc).substr(i, 1000));
  t.finish();
  EXPECT_EQ(counter.deepest, depth);
  EXPECT_EQ(counter.level, 0);
  EXPECT_EQ(counter.texts, 1);
}

TEST(XmlTokenizer, AHugeTextInSmallPiecesComesWhole) {
  const std::string body(4 << 20, 'x');
  const std::string doc = "<a>" + body + "&amp;</a>";
  struct Texts final : zel::XmlHandler {
    std::vector<std::string> texts;
    void startElement(std::string_view, std::span<const zel::XmlAttribute>) override {}
    void text(std::string_view t, zel::XmlTextKind) override { texts.emplace_back(t); }
    void endElement() override {}
    void doctype() override {}
  } handler;
  zel::XmlTokenizer t(handler);
  for (std::size_t i = 0; i < doc.size(); i += 7) t.feed(std::string_view(doc).substr(i, 7));
  t.finish();
  ASSERT_EQ(handler.texts.size(), 1u);
  EXPECT_EQ(handler.texts[0], body + "&");
}

struct Refused {
  std::string doc;
  std::optional<std::uint64_t> offset;
};

TEST(XmlTokenizer, MalformedDocumentsAreRefused) {
  const Refused cases[] = {
      {"", 0},
      {"   ", 3},
      {"<!-- only a comment -->", std::nullopt},
      {"<a>", 3},
      {"<a><b></b>", std::nullopt},
      {"<a>text", std::nullopt},
      {"<a></b>", 5},
      {"<a></ab>", 5},
      {"<ab></a>", 6},
      {"<a></a x>", 7},
      {"</a>", 2},
      {"<a/></a>", std::nullopt},
      {"<a", std::nullopt},
      {"<a x>", std::nullopt},
      {"<a x=1/>", 5},
      {"<a x='1'y='2'/>", 8},
      {"<a x='1/>", std::nullopt},
      {"<a/ >", 3},
      {"<a=>", 2},
      {"< a/>", 1},
      {"<1a/>", 1},
      {"<a><", std::nullopt},
      {"<a>x<</a>", 5},
      {"<a><!- -></a>", 6},
      {"<a><!-- x </a>", std::nullopt},
      {"<a><![CDATA[x</a>", std::nullopt},
      {"<a><![CDAT[x]]></a>", 10},
      {"<a><!ELEMENT></a>", 5},
      {"<a><!DOCTYPE a></a>", 3},
      {"<!DOCTYPE a [ <x> ]><a/>", 14},
      {"<!DOCTYPE a [ \"x ]><a/>", std::nullopt},
      {"<a><? x?></a>", 5},
      {"<a><?pi x</a>", std::nullopt},
      {"<a>x\0y</a>"s, 4},
      {"<a x='\0'/>"s, 6},
      {"<a><!--\0--></a>"s, 7},
      {"\0<a/>"s, std::nullopt},
  };
  for (const Refused& c : cases) {
    const Outcome o = tokenizeEverySplit(c.doc);
    ASSERT_TRUE(o.error) << "accepted: " << c.doc;
    EXPECT_FALSE(o.error->description.empty());
    if (c.offset) {
      EXPECT_EQ(o.error->offset, *c.offset) << c.doc << ": " << o.error->description;
    }
    EXPECT_EQ(reference(c.doc), std::nullopt) << "the whole-document parse takes: " << c.doc;
  }
}

TEST(XmlTokenizer, EventsBeforeAnErrorComeOutAndNothingIsTakenAfterIt) {
  Recorder r;
  zel::XmlTokenizer t(r);
  EXPECT_THROW(t.feed("<a><b x='1'>t</b></c>"), XmlSyntaxError);
  EXPECT_EQ(r.events, "<a>|<b x=1>|T:t|</>");
  try {
    t.feed("</a>");
    FAIL() << "took more after an error";
  } catch (const XmlSyntaxError& e) {
    EXPECT_EQ(e.offset, 19u);
  }
  EXPECT_THROW(t.finish(), XmlSyntaxError);
  EXPECT_EQ(r.events, "<a>|<b x=1>|T:t|</>");
}

}  // namespace
