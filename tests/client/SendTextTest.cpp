// What we send arrives as the caller gave it, and what XML cannot carry never leaves.
#include "ClientTestSupport.h"

#include "api/UZELVariableManager.h"
#include "client/soap/SoapWriter.h"

namespace zeltest {
namespace {

// Sends text through a client proxy to a test kernel, then parses the recorded request to check
// that the text reads back unchanged. Text that XML cannot carry must instead raise
// ConversionError before a connection is made. The header case needs no kernel: it writes a
// request straight to a string and parses that.
TEST(SendText, ArrivesExactly) {
  const std::string cases[] = {
      "a < b && c > d",
      "]]>",
      "<![CDATA[x]]>",
      "\"double\" and 'single' quotes",
      "&amp; is not decoded twice",
      "&#13;&lt;",
      "Grüße aus Köln – 20 °C, 5 €",
      "日本語 😀",
      "line\nbreak\r\nand\rreturn",
      "\ttab and trailing spaces  ",
      "  ",
      "",
      std::string("\xEF\xBF\xBD"),  // U+FFFD is a character like any other
  };
  TestKernel k;
  k.setFallback(Reply::soap(variableResponse("WriteVariableString", "")));
  auto vm = bindTo<IZELVariableManager>(k);
  for (const std::string& s : cases) {
    SCOPED_TRACE(s);
    // Dropping the previous case's request makes at(0) below the one just sent.
    k.clearRequests();
    vm->WriteVariableString(1, s);
    SoapView v(k.requests().at(0).body);
    ASSERT_TRUE(v.ok()) << v.error();
    const auto value = children(v.operationNode()).at(1);
    EXPECT_EQ(xsiType(value), (QName{std::string(kXsd), "string"}));
    // The text as an XML parser sees it, line ends included.
    std::string got;
    // The text may be split over several nodes, as around a CDATA section, so the pieces are
    // joined; with no child at all, got stays empty, which is right for the empty string.
    for (pugi::xml_node c = value.first_child(); c; c = c.next_sibling()) got += c.value();
    // XML parsers read a raw carriage return as a line feed, so "\r\n" matches only if the return
    // was sent as a character reference.
    EXPECT_EQ(got, s);
  }
}

TEST(SendText, WhatXmlCannotCarryFailsBeforeSending) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"U+0001", std::string("a\x01z")},
      {"NUL", std::string("a\0z", 3)},
      {"U+001F", "\x1F"},
      {"lone continuation byte", "\x80"},
      {"truncated sequence", "abc\xC3"},
      {"overlong slash", "\xC0\xAF"},
      {"encoded surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"byte FF", "\xFF"},
      {"Latin-1 text", "Gr\xFC\xDF"},
      {"U+FFFE", "\xEF\xBF\xBE"},
      {"U+FFFF", "\xEF\xBF\xBF"},
  };
  TestKernel k;
  k.setFallback(Reply::soap(variableResponse("WriteVariableString", "")));
  auto vm = bindTo<IZELVariableManager>(k);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = expectError<zel::ConversionError>([&] { vm->WriteVariableString(1, c.text); });
    EXPECT_TRUE(std::string_view(e.what()).starts_with("Text cannot be sent to the kernel: ")) << e.what();
    // The same text inside a record is refused as well.
    TZELVarProfile profile;
    profile.Suffix = c.text;
    EXPECT_THROW(vm->SetVariableCustomProfile(1, &profile), zel::ConversionError);
  }
  // Both counts cover the whole loop, so one refused case that had opened a connection, even
  // without sending a request, would show here.
  EXPECT_EQ(k.requestCount(), 0u) << "nothing went on the wire";
  EXPECT_EQ(k.connectionsAccepted(), 0);
  vm->WriteVariableString(1, "fine");
  EXPECT_EQ(k.requestCount(), 1u);
}

TEST(SendText, HeaderActorIsAnEscapedAttribute) {
  // A header record's actor travels in an attribute: quotes and markup must stay inside it.
  struct Block : zel::SoapHeader {
    std::int32_t ID = 0;
  };
  static const zel::TypeInfo& type =
      zel::headerRecordType<Block>("TTestHeader", "urn:test", zel::field<&Block::ID>("ID"));
  Block block;
  block.ID = 9;
  block.MustUnderstand = true;
  // The tab matters too: a parser turns a raw tab in an attribute into a space, so it must be
  // written as a character reference to compare equal below.
  block.Actor = "urn:a\"b<c>&d\te";
  const zel::HeaderOut headers[] = {{&type, &block}};
  const auto& svc = IZELSimpleKernel::Service();
  const std::string request = zel::writeRequest(svc, *svc.find("GetKernelVersion"), {}, headers);
  SoapView v(request);
  ASSERT_TRUE(v.ok()) << v.error() << "\n" << request;
  const auto blocks = children(v.header());
  // Ends the test here if the header has no block, before blocks[0] is read.
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(nameOf(blocks[0]), (QName{"urn:test", "TTestHeader"}));
  EXPECT_STREQ(attr(blocks[0], kEnvNs, "actor").value(), block.Actor.c_str());
  EXPECT_STREQ(attr(blocks[0], kEnvNs, "mustUnderstand").value(), "1");
  EXPECT_EQ(text(blocks[0].child("ID")), "9");
}

}  // namespace
}  // namespace zeltest
