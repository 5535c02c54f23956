// The push tokenizer: what it reports for each kind of markup, the same whatever the pieces the
// bytes arrive in, and the same as a conforming parser (expat, with namespaces) on every document
// of the tables it can judge: the same documents taken and refused, the same content reported.
#include "ExpatEvents.h"
#include "client/xml/XmlTokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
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

// What the conforming parser makes of the document: its events, or nullopt when it refuses it.
// Not there when it cannot judge the document (see expatEvents).
std::optional<std::optional<std::string>> reference(std::string_view doc) {
  Recorder r;
  const std::optional<bool> taken = zeltest::expatEvents(doc, r);
  if (!taken) return std::nullopt;
  return *taken ? std::optional(r.events) : std::nullopt;
}

struct Accepted {
  std::string doc, events;
  // False where the tokenizer takes, by design, what a conforming parser refuses.
  bool conforming = true;
};

void expectAccepted(const std::vector<Accepted>& cases) {
  for (const Accepted& c : cases) {
    const Outcome o = tokenizeEverySplit(c.doc);
    EXPECT_FALSE(o.error) << c.doc << ": " << o.error->description << " at " << o.error->offset;
    EXPECT_EQ(o.events, c.events) << c.doc;
    if (const auto r = reference(c.doc); r && c.conforming) {
      EXPECT_EQ(*r, std::optional(c.events)) << "the conforming parser differs on: " << c.doc;
    }
  }
}

// The tables lean on the conforming parser: where there is one, it judges as XML does.
TEST(XmlTokenizer, TheConformingParserJudgesTheTables) {
  if (!reference("<a/>")) GTEST_SKIP() << "no conforming parser in this build";
  const std::optional<std::optional<std::string>> refused{std::in_place};
  EXPECT_EQ(reference("<a x='1'>t<b/></a>"), std::optional(std::optional<std::string>("<a x=1>|T:t|<b>|</>|</>")));
  EXPECT_EQ(reference("<a>&nbsp;</a>"), refused);
  EXPECT_EQ(reference("<p:a/>"), refused);
  EXPECT_EQ(reference("<s> <x/> </s>"), std::optional(std::optional<std::string>("<s>|<x>|</>|</>")));
  EXPECT_EQ(reference("<s>&#32;</s>"), std::optional(std::optional<std::string>("<s>|T: |</>")));
  EXPECT_EQ(reference("<!DOCTYPE a><a/>"), std::nullopt) << "its entities are not the tokenizer's";
}

TEST(XmlTokenizer, ElementsAndAttributes) {
  expectAccepted({
      {"<a/>", "<a>|</>"},
      {"<a></a>", "<a>|</>"},
      {"<a ></a >", "<a>|</>"},
      {"<ns:a-b.c_1 xmlns:ns='u' x='1' y = \"2\"\t/>", "<ns:a-b.c_1 xmlns:ns=u x=1 y=2>|</>"},
      {"<a><b><c/></b><b/></a>", "<a>|<b>|<c>|</>|</>|<b>|</>|</>"},
      {"<\xC3\xA4 \xC3\xB6=\"v\"/>", "<\xC3\xA4 \xC3\xB6=v>|</>"},
      // Quotes of the other kind and '>' inside a value: taken as they are.
      {"<a x=\"it's b>\" y='say \"hi\"'/>", "<a x=it's b> y=say \"hi\">|</>"},
      {"<a x=''/>", "<a x=>|</>"},
      {"<a\n\tx\n=\n'1'\n/>", "<a x=1>|</>"},
  });
}

TEST(XmlTokenizer, NamespacesBoundWhereTheyAreUsed) {
  expectAccepted({
      {"<p:a xmlns:p='u'><p:b p:x='1' x='2'/></p:a>", "<p:a xmlns:p=u>|<p:b p:x=1 x=2>|</>|</>"},
      {"<a xml:lang='de'><xml:b/></a>", "<a xml:lang=de>|<xml:b>|</>|</>"},
      // A prefix bound again inside, and the outer binding back after it.
      {"<a xmlns:p='u'><b xmlns:p='v'><p:c/></b><p:d/></a>", "<a xmlns:p=u>|<b xmlns:p=v>|<p:c>|</>|</>|<p:d>|</>|</>"},
      // The same local name in two namespaces, and a default namespace set and unset.
      {"<a xmlns:p='u' xmlns:q='v' p:x='1' q:x='2' x='3'/>", "<a xmlns:p=u xmlns:q=v p:x=1 q:x=2 x=3>|</>"},
      {"<a xmlns='u'><b xmlns=''/></a>", "<a xmlns=u>|<b xmlns=>|</>|</>"},
      {"<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>",
       "<a xmlns:xml=http://www.w3.org/XML/1998/namespace>|</>"},
  });
}

// Beyond the few declarations that are walked, prefixes are found through an index: bound where
// declared, the inner binding first, unbound again after the element that declared them.
TEST(XmlTokenizer, ManyNamespaceDeclarationsInScope) {
  std::string open, close, events;
  for (int i = 0; i < 40; ++i) {
    const std::string p = "p" + std::to_string(i % 30);  // ten prefixes bound a second time inside
    open += "<e xmlns:" + p + "='u" + std::to_string(i) + "'>";
    events += "<e xmlns:" + p + "=u" + std::to_string(i) + ">|";
    close += "</e>";
  }
  std::string attributes;  // twenty attributes: the duplicates are looked for in sorted order
  for (int i = 0; i < 20; ++i) attributes += " p" + std::to_string(i) + ":a='1'";
  std::string closeEvents;
  for (int i = 0; i < 40; ++i) closeEvents += "|</>";
  expectAccepted({{open + "<p0:x" + attributes + "/>" + close, events + "<p0:x" + [&] {
                     std::string a;
                     for (int i = 0; i < 20; ++i) a += " p" + std::to_string(i) + ":a=1";
                     return a;
                   }() + ">|</>" + closeEvents}});
  // p35 was declared by the 36th element only: outside it, it is bound no more.
  std::string inner, outer;
  for (int i = 0; i < 40; ++i) inner += "<e xmlns:q" + std::to_string(i) + "='u'>";
  for (int i = 0; i < 5; ++i) outer += "</e>";
  const std::string unbound = inner + outer + "<q35:x/>";
  const Outcome o = tokenizeEverySplit(unbound + close.substr(0, 35 * 4));
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->offset, unbound.size() - 8) << o.error->description;
  // Among twenty-one attributes, two the same by namespace and local name: p5 is bound to u35
  // inside (its second binding), and so is r.
  const Outcome twice = tokenizeEverySplit(open + "<x xmlns:r='u35'" + attributes + " r:a='2'/>" + close);
  ASSERT_TRUE(twice.error);
  EXPECT_EQ(twice.error->description, "Attribute r:a written twice");
  EXPECT_FALSE(twice.error->limitPassed);
}

TEST(XmlTokenizer, ReferencesAndLineEnds) {
  expectAccepted({
      {"<a>&lt;&gt;&amp;&apos;&quot;</a>", "<a>|T:<>&'\"|</>"},
      {"<a>&#65;&#x42;&#x6a;&#xE4;&#x20AC;&#x1F600;</a>", "<a>|T:ABj\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80|</>"},
      {"<a>&#x10FFFF;&#00065;&#x0041;&#9;</a>",
       "<a>|T:\xF4\x8F\xBF\xBF"
       "AA\t|</>"},
      {"<a x='&lt;&#x41;'/>", "<a x=<A>|</>"},
      {"<a>1\r\n2\r3\n4</a>", "<a>|T:1\n2\n3\n4|</>"},
      // White space in a value becomes spaces, one for a line end; a reference to it does not.
      {"<a x='1\r\n2\r3\t4\n5' y='a&#10;&#9;b'/>", "<a x=1 2 3 4 5 y=a\n\tb>|</>"},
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
      {"<?xml version = '1.0' encoding='UTF-8' standalone=\"yes\" ?><a/>", "<a>|</>"},
      {"\r\n <!--c--> <a/>\n <!--c--><?pi data?>\t", "<a>|</>"},
      {"<a><?pi?>x<!--->--></a>", "<a>|T:x|</>"},
  });
}

TEST(XmlTokenizer, DocumentTypeDeclarations) {
  expectAccepted({
      {"<!DOCTYPE a><a/>", "!doctype|<a>|</>"},
      {"<!DOCTYPE a SYSTEM \"a>b.dtd\"><a>e</a>", "!doctype|<a>|T:e|</>"},
      {"<?xml version='1.0'?>\n<!DOCTYPE a [\n  <!ENTITY e \"<b>x</b>\">\n  <!ENTITY f '>'>\n"
       "  <!-- > --><?pi > ?>\n  <!ELEMENT a (#PCDATA)>\n  <![IGNORE[ <![ x ]]> > ]]>\n]>\n<a>x</a>",
       "!doctype|<a>|T:x|</>"},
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
      {doc16(true, false, {0xDE00, 0x20AC, 0xD83D, 0xD83D, 0xDE00, 0xD800}), events, false},
      {doc32(false, true), events},
      {doc32(true, true), events},
      {doc32(false, false), events},
      {doc32(true, false), events},
  });
}

TEST(XmlTokenizer, DeepNestingNeedsNoRecursion) {
  constexpr std::size_t depth = 100000;
  std::string doc;
  for (std::size_t i = 0; i < depth; ++i) doc += "<e>";
  doc += "x";
  for (std::size_t i = 0; i < depth; ++i) doc += "</e>";
  struct Counter final : zel::XmlHandler {
    int level = 0, deepest = 0, texts = 0;
    void startElement(std::string_view, std::span<const zel::XmlAttribute>) override {
      deepest = std::max(deepest, ++level);
    }
    void text(std::string_view, zel::XmlTextKind) override { ++texts; }
    void endElement() override { --level; }
    void doctype() override {}
  } counter;
  zel::XmlTokenizer t(counter, zel::XmlLimits{.maxDepth = depth});
  for (std::size_t i = 0; i < doc.size(); i += 1000) t.feed(std::string_view(doc).substr(i, 1000));
  t.finish();
  EXPECT_EQ(static_cast<std::size_t>(counter.deepest), depth);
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

// Each limit on the shape of a document, at its edge: a document at the limit is taken, one a
// step beyond it refused as passing that limit (not as malformed), in every split.
TEST(XmlTokenizer, EachLimitIsTakenAtItsEdgeAndRefusedOneBeyond) {
  const auto repeat = [](std::size_t n, const auto& part) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += part(i);
    return out;
  };
  struct Limit {
    const char* name;
    std::size_t zel::XmlLimits::*field;
    std::size_t value;
    std::function<std::string(std::size_t)> document;  // a document using n of what is limited
    std::string message;
  };
  const std::vector<Limit> limits = {
      {"depth", &zel::XmlLimits::maxDepth, 6,
       [&](std::size_t n) {
         return repeat(n, [](std::size_t) { return "<e>"; }) + repeat(n, [](std::size_t) { return "</e>"; });
       },
       "Elements nested too deep (the limit is 6)"},
      {"attributes", &zel::XmlLimits::maxAttributes, 5,
       [&](std::size_t n) {
         return "<e" + repeat(n, [](std::size_t i) { return " a" + std::to_string(i) + "='v'"; }) + "/>";
       },
       "Too many attributes on one element (the limit is 5)"},
      {"declarations on an element", &zel::XmlLimits::maxDeclarations, 4,
       [&](std::size_t n) {
         return "<e" + repeat(n, [](std::size_t i) { return " xmlns:p" + std::to_string(i) + "='u'"; }) + "/>";
       },
       "Too many namespace declarations on one element (the limit is 4)"},
      {"declarations in scope", &zel::XmlLimits::maxDeclarationsInScope, 7,
       [&](std::size_t n) {
         return repeat(n, [](std::size_t i) { return "<e xmlns:p" + std::to_string(i) + "='u'>"; }) +
                repeat(n, [](std::size_t) { return "</e>"; });
       },
       "Too many namespace declarations in scope (the limit is 7)"},
      {"element name", &zel::XmlLimits::maxNameBytes, 9, [](std::size_t n) { return "<" + std::string(n, 'n') + "/>"; },
       "An element name too long (the limit is 9)"},
      {"attribute name", &zel::XmlLimits::maxNameBytes, 9,
       [](std::size_t n) { return "<e " + std::string(n, 'n') + "='1'/>"; },
       "An attribute name too long (the limit is 9)"},
      {"text run", &zel::XmlLimits::maxTokenBytes, 40,
       [](std::size_t n) { return "<e>" + std::string(n, 'x') + "</e>"; },
       "A piece of markup or a run of text too long (the limit is 40 bytes)"},
      {"white space between elements", &zel::XmlLimits::maxTokenBytes, 40,
       [](std::size_t n) { return "<e><f/>" + std::string(n, ' ') + "</e>"; },
       "A piece of markup or a run of text too long (the limit is 40 bytes)"},
      {"comment", &zel::XmlLimits::maxTokenBytes, 40,
       [](std::size_t n) { return "<e><!--" + std::string(n - 7, 'c') + "--></e>"; },
       "A piece of markup or a run of text too long (the limit is 40 bytes)"},
      {"start tag", &zel::XmlLimits::maxTokenBytes, 40,
       [](std::size_t n) { return "<e><f a='" + std::string(n - 9, 'v') + "'/></e>"; },
       "A piece of markup or a run of text too long (the limit is 40 bytes)"},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.name);
    zel::XmlLimits set;
    set.*l.field = l.value;
    for (const std::size_t n : {l.value, l.value + 1}) {
      const std::string doc = l.document(n);
      std::optional<XmlSyntaxError> first;
      for (const auto& split : splits(doc.size())) {
        struct Nothing final : zel::XmlHandler {
          void startElement(std::string_view, std::span<const zel::XmlAttribute>) override {}
          void text(std::string_view, zel::XmlTextKind) override {}
          void endElement() override {}
          void doctype() override {}
        } nothing;
        zel::XmlTokenizer t(nothing, set);
        std::optional<XmlSyntaxError> error;
        try {
          for (std::size_t at = 0, i = 0; at < doc.size(); at += split[std::min(i++, split.size() - 1)])
            t.feed(std::string_view(doc).substr(at, split[std::min(i, split.size() - 1)]));
          t.finish();
        } catch (const XmlSyntaxError& e) {
          error = e;
        }
        if (n == l.value) {
          EXPECT_FALSE(error) << doc << ": " << error->description;
          continue;
        }
        ASSERT_TRUE(error) << "taken beyond the limit: " << doc;
        EXPECT_TRUE(error->limitPassed) << error->description;
        EXPECT_EQ(error->description, l.message);
        if (first) {
          EXPECT_EQ(error->offset, first->offset) << "another place in another split";
        }
        first = error;
      }
    }
  }
}

TEST(XmlTokenizer, TheDefaultLimitsHoldAThousandLevelsAndNoMore) {
  const auto nested = [](std::size_t n) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i) d += "<e>";
    for (std::size_t i = 0; i < n; ++i) d += "</e>";
    return d;
  };
  EXPECT_FALSE(tokenize(nested(zel::XmlLimits{}.maxDepth), {100}).error);
  const Outcome beyond = tokenize(nested(zel::XmlLimits{}.maxDepth + 1), {100});
  ASSERT_TRUE(beyond.error);
  EXPECT_TRUE(beyond.error->limitPassed);
  EXPECT_EQ(beyond.error->offset, 3 * zel::XmlLimits{}.maxDepth);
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
      {"\0<a/>"s, 0},
      // Content outside the document element.
      {"junk<a/>", 0},
      {"<a/>more", 4},
      {"<a/><b/>", 4},
      {"<a/>\0"s, 4},
      {"<![CDATA[x]]><a/>", 0},
      {"<a/><!DOCTYPE a>", 4},
      {"<!DOCTYPE a><!DOCTYPE a><a/>", 12},
      // The XML declaration only at the start, and well-formed.
      {" <?xml version='1.0'?><a/>", 3},
      {" <?xml version='1.0' encoding='latin1'?><a>\xC3\xA4</a>", 3},
      {"<a><?xml version='1.0'?>x</a>", 5},
      {"<?XML version='1.0'?><a/>", 2},
      {"<?xml?><a/>", 5},
      {"<?xml encoding='UTF-8'?><a/>", 6},
      {"<?xml version='1.0'encoding='UTF-8'?><a/>", 19},
      {"<?xml version='1.0' standalone='maybe'?><a/>", 32},
      // A pseudo-attribute's value is ASCII letters, digits, ".", "_" and "-", in any encoding.
      {"<?xml version='1\xE2\xB0\xAE"
       "0'?><a/>",
       15},
      {"<?xml version='1:0'?><a/>", 15},
      {"<?xml version='1.0' encoding='UTF\xC3\xA9"
       "8'?><a/>",
       30},
      {"<a><?pi?x?></a>", 8},
      // Comments without "--", text without "]]>", values without '<'; no control characters.
      {"<a><!-- a -- b --></a>", 10},
      {"<a><!-- a ---></a>", 10},
      {"<a>]]></a>", 3},
      {"<a>x]]>y</a>", 4},
      {"<a x='<'/>", 6},
      {"<a>\x01</a>", 3},
      {"<a x='\x1F'/>", 6},
      {"<a><?pi \x02?></a>", 8},
      // Only the five entities and references to characters XML allows.
      {"<a>&nbsp;</a>", 3},
      {"<a>x&am</a>", 4},
      {"<a>& b</a>", 3},
      {"<a>&#;</a>", 3},
      {"<a>&#x;</a>", 3},
      {"<a>&#12a;</a>", 3},
      {"<a>&#X41;</a>", 3},
      {"<a x='&foo;'/>", 6},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 33},
      {"<a>ab&#0;cd</a>", 5},
      {"<a>&#1;</a>", 3},
      {"<a>&#xFFFE;</a>", 3},
      {"<a>&#xD800;</a>", 3},
      {"<a>&#x110000;</a>", 3},
      {"<a>&#4294967361;</a>", 3},
      {"<a x='&#x100000041;'/>", 6},
      // Attributes once each, prefixes bound.
      {"<a x='1' x='2'/>", 9},
      {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", 35},
      {"<p:a/>", 0},
      {"<a p:x='1'/>", 3},
      {"<a><b xmlns:p='u'/><p:c/></a>", 19},
      {"<xmlns:a/>", 0},
      {"<a:b:c xmlns:a='x'/>", 0},
      {"<:a/>", 0},
      {"<a:/>", 0},
      {"<a xmlns:p=''/>", 3},
      {"<a xmlns:xmlns='x'/>", 3},
      {"<a xmlns:xml='u'/>", 3},
      {"<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>", 3},
  };
  for (const Refused& c : cases) {
    const Outcome o = tokenizeEverySplit(c.doc);
    ASSERT_TRUE(o.error) << "accepted: " << c.doc;
    EXPECT_FALSE(o.error->description.empty());
    if (c.offset) {
      EXPECT_EQ(o.error->offset, *c.offset) << c.doc << ": " << o.error->description;
    }
    if (const auto r = reference(c.doc)) {
      EXPECT_EQ(*r, std::nullopt) << "the conforming parser takes: " << c.doc;
    }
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
