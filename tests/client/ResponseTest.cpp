// How a response becomes the result or the error of a call.
#include "ClientTestSupport.h"

#include "api/UZELVariableManager.h"

#include <cmath>
#include <functional>
#include <string>

namespace zeltest {
namespace {

// One child in the response element settles the result, so its name is not looked at: "x" serves
// as well as "return". Here and in the tests below, a reply is queued on the TestKernel before the
// call that consumes it, and the proxy from bindTo turns that reply into a return value or an
// exception.
TEST(Response, SingleChildIsTheResultWhateverItsName) {
  for (const char* name : {"return", "Result", "anything", "x"}) {
    SCOPED_TRACE(name);
    TestKernel k;
    k.reply(Reply::soap(versionResponse(4711, name)));
    EXPECT_EQ(bindTo<IZELSimpleKernel>(k)->GetKernelVersion(), 4711);
  }
}

// With several children the name decides: return or result, in any letter case. The "other"
// elements hold 1, so taking the first child by position would give 1 instead of 7 or 8.
TEST(Response, ResultNamesAreComparedWithoutCase) {
  struct Case {
    const char* inner;
    int expected;
  };
  const Case cases[] = {
      {"<other>1</other><RETURN>7</RETURN>", 7},
      {"<other>1</other><result>8</result>", 8},
      {"<Return>9</Return><Result>10</Result>", 9},  // the first match in document order
  };
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", c.inner)));
    EXPECT_EQ(sk->GetKernelVersion(), c.expected);
  }
}

// With two children and no result name, nothing says which one is meant, so the call throws rather
// than picking one. The second reply is queued up front and shows that the same proxy still works
// after the error.
TEST(Response, TwoChildrenWithoutResultNameFail) {
  TestKernel k;
  k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", "<a>1</a><b>2</b>")));
  k.reply(versionReply(5));
  auto sk = bindTo<IZELSimpleKernel>(k);
  const auto e = expectError<zel::ResponseError>([&] { sk->GetKernelVersion(); });
  const std::string m = e.what();
  // Only the frame of the message is compared here; the quoted XML between the two ends is checked
  // by fragments below.
  EXPECT_TRUE(m.starts_with("SOAP-Antwortpaket: Ergebniselement erwartet, \"")) << m;
  EXPECT_TRUE(m.ends_with("\" gefunden")) << m;
  // The response element's XML stands in the message.
  EXPECT_NE(m.find("GetKernelVersionResponse"), std::string::npos) << m;
  EXPECT_NE(m.find("<a>1</a>"), std::string::npos) << m;
  EXPECT_EQ(sk->GetKernelVersion(), 5);
  EXPECT_EQ(k.connectionsAccepted(), 1) << "a reading error keeps the connection";
}

// The quote of a response element without its result is cut after 4096 bytes, and says so: a
// quote of exactly 4096 bytes stands whole, one of 4097 is cut.
TEST(Response, MissingResultQuoteIsCutAfterAFewKilobytes) {
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  // The client quotes the response element as it was sent, prefix and namespace declaration
  // included. These two tags must therefore match byte for byte what soapResponse builds, because
  // the final check compares the whole message.
  const std::string open = "<NS1:GetKernelVersionResponse xmlns:NS1=\"urn:UZELTypes-IZELSimpleKernel\">";
  const std::string close = "</NS1:GetKernelVersionResponse>";
  // The quote with nothing inside the first element, used only for its length. It is 115 bytes
  // long, so 3981 filler characters bring the quote to 4096. A size below 115 would wrap around in
  // the unsigned subtraction that follows.
  const std::string fixed = open + "<a></a><b/>" + close;
  // Two sizes sit on either side of the limit; the third shows that a huge response does not make
  // a huge message.
  for (const std::size_t size : {std::size_t{4096}, std::size_t{4097}, std::size_t{5'000'000}}) {
    SCOPED_TRACE(size);
    const std::string content(size - fixed.size(), 'x');
    const std::string quote = open + "<a>" + content + "</a><b/>" + close;
    ASSERT_EQ(quote.size(), size);
    k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", "<a>" + content + "</a><b/>")));
    const std::string m = expectError<zel::ResponseError>([&] { sk->GetKernelVersion(); }).what();
    // The limit is inclusive. At 4097 bytes only the closing ">" is lost, yet the marker is still
    // added, so the cut message is longer than the whole quote would have been.
    const std::string expected = size <= 4096 ? quote : quote.substr(0, 4096) + "... (cut at 4096 bytes)";
    EXPECT_EQ(m, "SOAP-Antwortpaket: Ergebniselement erwartet, \"" + expected + "\" gefunden");
  }
}

// A fault reply surfaces as a FaultError whose what() is the fault string, with code, actor and
// detail beside it. It is an ordinary answer for the connection: the next call succeeds over the
// same one.
TEST(Response, FaultCarriesStringCodeActorAndDetail) {
  TestKernel k;
  k.reply(Reply::fault("SOAP-ENV:Server", "Variable #12345 existiert nicht", "urn:kernel",
                       "<info xmlns=\"urn:x\"><id>12345</id></info>"));
  k.reply(versionReply(2));
  auto sk = bindTo<IZELSimpleKernel>(k);
  const auto e = expectError<zel::FaultError>([&] { sk->GetKernelVersion(); });
  EXPECT_STREQ(e.what(), "Variable #12345 existiert nicht");
  EXPECT_EQ(e.faultCode(), "SOAP-ENV:Server");
  EXPECT_EQ(e.faultActor(), "urn:kernel");
  // The detail comes back as XML text with the detail element itself as its root. Parsing it again
  // checks names and namespaces without depending on how prefixes are written out.
  SoapView detail(e.detail());
  ASSERT_TRUE(detail.ok()) << e.detail();
  // The parentheses around QName{...} are needed: the preprocessor does not treat braces as
  // grouping, so the comma inside would split the macro's arguments.
  EXPECT_EQ(nameOf(detail.envelope()), (QName{"", "detail"}));
  const auto info = children(detail.envelope());
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(nameOf(info[0]), (QName{"urn:x", "info"}));
  EXPECT_EQ(text(info[0].child("id")), "12345");
  EXPECT_EQ(sk->GetKernelVersion(), 2);
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

// Fault parts are found whatever their letter case, and a later duplicate replaces an earlier one:
// "second" wins over "first" and c2 over c1. Parts that were not sent, here actor and detail, read
// as empty strings.
TEST(Response, FaultPartsByLastMatchWithoutCase) {
  TestKernel k;
  const std::string fault =
      "<SOAP-ENV:Fault><FaultCode>c1</FaultCode><faultstring>first</faultstring>"
      "<FAULTSTRING>second</FAULTSTRING><faultcode>c2</faultcode></SOAP-ENV:Fault>";
  // A normal envelope is built around a dummy element x, and everything from that element to the
  // end of the Body is then swapped for the handwritten fault. This relies on the prefixes NS1 and
  // SOAP-ENV that soapResponse writes; if the start tag were not found, replace would throw
  // std::out_of_range.
  std::string body = soapResponse("x", "");
  const auto from = body.find("<NS1:x");
  body.replace(from, body.find("</SOAP-ENV:Body>") - from, fault);
  k.reply(Reply::soap(body, 500));
  const auto e = expectError<zel::FaultError>([&] { bindTo<IZELSimpleKernel>(k)->GetKernelVersion(); });
  EXPECT_STREQ(e.what(), "second");
  EXPECT_EQ(e.faultCode(), "c2");
  EXPECT_EQ(e.faultActor(), "");
  EXPECT_EQ(e.detail(), "");
}

// These statuses fail the call before the body counts, as a TransportError that carries the status
// number.
TEST(Response, HttpStatusFailures) {
  struct Case {
    int status;
    const char* reason;
  };
  const Case cases[] = {{404, "Not Found"},        {301, "Moved Permanently"}, {302, "Found"},
                        {300, "Multiple Choices"}, {400, "Bad Request"},       {503, "Service Unavailable"},
                        {501, "Not Implemented"}};
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Reply r = Reply::http(c.status, c.reason, versionResponse(1));  // a readable body changes nothing
    // Integer division picks out the 3xx cases. Their Location points back at this same kernel, so
    // a client that followed it would leave an extra request with a different target in the list
    // checked after the loop.
    if (c.status / 100 == 3) r.header("Location", k.url("Elsewhere"));
    k.reply(r);
    const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
    EXPECT_EQ(e.status(), c.status);
    // The message is made of reason, status and the service address; for the first case it starts
    // with "Not Found (404) - '".
    EXPECT_EQ(std::string(e.what()),
              std::string(c.reason) + " (" + std::to_string(c.status) + ") - '" + k.url("IZELSimpleKernel") + "'");
  }
  // No redirect was followed: one request per call, all to the service's own path.
  const auto rs = k.requests();
  EXPECT_EQ(rs.size(), std::size(cases));
  for (const auto& r : rs) EXPECT_EQ(r.target, "/soap/IZELSimpleKernel");
  // After the seven failures the same proxy must still complete a normal call.
  k.reply(versionReply(6));
  EXPECT_EQ(sk->GetKernelVersion(), 6);
}

// Each reply carries its own status as the version number, so the returned value proves that this
// very body was read. 299 is the last value below the failing range. 500 is let through because
// SOAP over HTTP uses it for faults, and an ordinary result sent with it is accepted too.
TEST(Response, StatusBelow300AndFiveHundredAreRead) {
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  for (int status : {200, 201, 202, 299, 500}) {
    SCOPED_TRACE(status);
    Reply r = Reply::http(status, "Whatever", versionResponse(status));
    k.reply(r);
    EXPECT_EQ(sk->GetKernelVersion(), status);
  }
}

// The header value is compared as a whole and without regard to case. "TEXT/PLAIN" is therefore
// rejected, while "text/html; charset=utf-8" is not equal to "text/html" and passes, as does an
// empty value.
TEST(Response, ContentTypeCheck) {
  struct Case {
    const char* contentType;
    bool rejected;
  };
  const Case cases[] = {
      {"text/html", true},
      {"TEXT/PLAIN", true},
      {"Text/Html", true},
      {"text/plain", true},
      {"text/xml", false},
      {"application/soap+xml", false},
      {"text/html; charset=utf-8", false},  // passes the check, the body is read as XML
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentType);
    // A fresh kernel for each case keeps the connection count starting at zero, and drops the
    // second reply that the accepted cases leave unused.
    TestKernel k;
    k.reply(Reply::soap(versionResponse(9)).contentType(c.contentType));
    k.reply(versionReply(10));
    auto sk = bindTo<IZELSimpleKernel>(k);
    if (c.rejected) {
      const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
      // The message repeats the content type in the letter case in which it was sent.
      EXPECT_EQ(std::string(e.what()), std::string("Empfang von Inhalt mit ungültigen Einstellungen für Inhaltstyp: ") +
                                           c.contentType + " - SOAP erwartet \"text/xml\"");
      EXPECT_EQ(sk->GetKernelVersion(), 10);
      EXPECT_EQ(k.connectionsAccepted(), 2) << "a failed exchange closes the connection";
    } else {
      EXPECT_EQ(sk->GetKernelVersion(), 9);
    }
  }
}

// The charset parameter carries both pages past the content type check, so they fail later and in
// different ways. The unclosed br makes the first one malformed XML. The second is well formed but
// has the wrong root; names are printed as namespace:name, and html has no namespace, hence
// ":html".
TEST(Response, HtmlWithCharsetFailsAsXml) {
  TestKernel k;
  k.reply(Reply::http(200, "OK", "<html><body><p>Kernel offline<br></body></html>")
              .contentType("text/html; charset=utf-8"));
  k.reply(Reply::http(200, "OK", "<html><body>Kernel offline</body></html>").contentType("text/html; charset=utf-8"));
  auto sk = bindTo<IZELSimpleKernel>(k);
  const auto e1 = expectError<zel::ResponseError>([&] { sk->GetKernelVersion(); });
  EXPECT_TRUE(std::string(e1.what()).starts_with("The response is not XML")) << e1.what();
  const auto e2 = expectError<zel::ResponseError>([&] { sk->GetKernelVersion(); });
  EXPECT_EQ(std::string(e2.what()),
            "Dokumentelement http://schemas.xmlsoap.org/soap/envelope/:Envelope erwartet, :html gefunden");
}

// The envelopes hold an empty Body, a blank Body, only a Header, or only an unrelated element.
// None offers a response element, so the call gives the zero value of its return type instead of
// an error: 0, an empty string, a null record or an empty list.
TEST(Response, EmptyBodyOrNoBodyGivesZeroResults) {
  const std::string env = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">";
  const std::string cases[] = {
      env + "<SOAP-ENV:Body/></SOAP-ENV:Envelope>",
      env + "<SOAP-ENV:Body>  \n  </SOAP-ENV:Body></SOAP-ENV:Envelope>",
      env + "<SOAP-ENV:Header/></SOAP-ENV:Envelope>",
      env + "<Other/></SOAP-ENV:Envelope>",
  };
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  auto vm = bindTo<IZELVariableManager>(k);
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    // Each call uses up one reply, so the same envelope is queued again before each of the four
    // calls.
    k.reply(Reply::soap(c));
    EXPECT_EQ(sk->GetKernelVersion(), 0);
    k.reply(Reply::soap(c));
    EXPECT_EQ(sk->GetKernelDir(), "");
    k.reply(Reply::soap(c));
    EXPECT_EQ(vm->GetVariable(1), nullptr);
    k.reply(Reply::soap(c));
    EXPECT_TRUE(vm->GetVariableList().empty());
  }
}

// An envelope with no child node at all is an error, unlike one whose Body is merely empty. The
// prefix E in place of SOAP-ENV makes no difference, since the namespace identifies the element.
TEST(Response, EnvelopeWithoutChildFails) {
  TestKernel k;
  k.reply(Reply::soap("<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"/>"));
  const auto e = expectError<zel::ResponseError>([&] { bindTo<IZELSimpleKernel>(k)->GetKernelVersion(); });
  EXPECT_STREQ(e.what(), "Ungültige SOAP-Anforderung");
}

// The text node counts as a child, so the check that throws for a childless envelope passes and
// the search for a Body simply finds none.
TEST(Response, EnvelopeHoldingOnlyTextHasAChildButNoBody) {
  TestKernel k;
  k.reply(Reply::soap("<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\">text</E:Envelope>"));
  EXPECT_EQ(bindTo<IZELSimpleKernel>(k)->GetKernelVersion(), 0) << "no Body: zero results, no error";
}

// The two unnamed children that make an integer result throw give a null record here, and so does
// a response element without children. A caller of GetVariable must therefore expect null.
TEST(Response, MissingResultForRecordIsNone) {
  TestKernel k;
  k.reply(Reply::soap(variableResponse("GetVariable", "<a>1</a><b>2</b>")));
  k.reply(Reply::soap(variableResponse("GetVariable", "")));
  auto vm = bindTo<IZELVariableManager>(k);
  EXPECT_EQ(vm->GetVariable(1), nullptr);
  EXPECT_EQ(vm->GetVariable(1), nullptr);
}

// In/out values need the exact spelling, unlike the result, whose name is matched without case.
// Their position is free: in the last case the value comes before the result.
TEST(Response, InOutValuesMatchedByNameWithCase) {
  TestKernel k;
  auto vm = bindTo<IZELVariableManager>(k);
  struct Case {
    const char* inner;
    const char* result;
    bool base64;
  };
  const Case cases[] = {
      {"<return>abc</return><Base64Encoded>true</Base64Encoded>", "abc", true},
      {"<return>abc</return><base64encoded>true</base64encoded>", "abc", false},  // wrong case: untouched
      {"<Base64Encoded>1</Base64Encoded><return>xyz</return>", "xyz", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    k.reply(Reply::soap(variableResponse("ReadVariableStringEx", c.inner)));
    // Declared inside the loop so that it starts as false for each case. The second case expects
    // it untouched, and a variable shared by the cases would still hold true from the first.
    bool base64 = false;
    EXPECT_EQ(vm->ReadVariableStringEx(1, base64), c.result);
    EXPECT_EQ(base64, c.base64);
  }
}

// The whole text must be an integer: "12.5" is not truncated and the trailing x is not ignored.
// The message quotes the text received, even when it is empty.
TEST(Response, SimpleValueConversionMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"abc", "'abc' ist kein gültiger Integerwert"},
      {"12.5", "'12.5' ist kein gültiger Integerwert"},
      {"2147483648x", "'2147483648x' ist kein gültiger Integerwert"},
      {"", "'' ist kein gültiger Integerwert"},
  };
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", std::string("<return>") + c.text + "</return>")));
    const auto e = expectError<zel::ConversionError>([&] { sk->GetKernelVersion(); });
    EXPECT_STREQ(e.what(), c.message);
  }
  // Low bits of the two's complement: 65535 and -1 both give 65535 in a 16-bit field.
  for (const char* t : {"65535", "-1", " 65535 "}) {
    // White space around the digits is ignored, so the padded text gives the same value as the
    // bare one.
    k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", std::string("<return>") + t + "</return>")));
    EXPECT_EQ(sk->GetKernelVersion(), 65535) << t;
  }
  // 65536 is 0x10000, whose low 16 bits are zero. Overflow wraps and raises no error.
  k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", "<return>65536</return>")));
  EXPECT_EQ(sk->GetKernelVersion(), 0);
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

// Integer texts with a plus sign, and values marked absent in the old schema's form
// (xsi:null, also spelt NULL) or the current one: a numeric result reads as zero.
TEST(Response, IntegerFormsAndAbsentNumbers) {
  // The absent elements have no text, and an empty integer text on its own throws a
  // ConversionError, so their zeros come from the attribute alone. 40000 exceeds the signed 16-bit
  // range and must arrive unchanged in the unsigned result.
  const struct {
    const char* inner;
    std::uint16_t expected;
  } cases[] = {
      {"<return>+5</return>", 5},
      {"<return> +40000 </return>", 40000},
      {"<return xsi:nil=\"true\"/>", 0},
      {"<return xmlns:xi=\"http://www.w3.org/1999/XMLSchema-instance\" xi:null=\"true\"/>", 0},
      {"<return xmlns:xi=\"http://www.w3.org/1999/XMLSchema-instance\" xi:null=\"1\"/>", 0},
      {"<return xsi:NULL=\"TRUE\"/>", 0},
      {"<return xsi:null=\"true\"/>", 0},
  };
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", c.inner)));
    EXPECT_EQ(sk->GetKernelVersion(), c.expected);
  }
  // At most one sign is allowed, and at least one digit has to follow it.
  for (const char* bad : {"<return>++5</return>", "<return>+-5</return>", "<return>+</return>"}) {
    SCOPED_TRACE(bad);
    k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", bad)));
    EXPECT_THROW(sk->GetKernelVersion(), zel::ConversionError);
  }
}

// -0.0 and 0.0 compare equal, so only signbit can tell the two replies apart.
TEST(Response, NegativeZeroKeepsItsSign) {
  TestKernel k;
  k.reply(Reply::soap(variableResponse("ReadVariableFloat", "<return>-0</return>")));
  k.reply(Reply::soap(variableResponse("ReadVariableFloat", "<return>0</return>")));
  auto vm = bindTo<IZELVariableManager>(k);
  EXPECT_TRUE(std::signbit(vm->ReadVariableFloat(1)));
  EXPECT_FALSE(std::signbit(vm->ReadVariableFloat(1)));
}

// A string of nothing but white space reads back as it was sent; an element holding only white
// space is still absent as a record, and a nil one is nil.
TEST(Response, WhiteSpaceOnlyStringsAreKept) {
  TestKernel k;
  auto vm = bindTo<IZELVariableManager>(k);
  for (const char* text : {" ", "\t\n  ", "\n"}) {
    k.reply(Reply::soap(variableResponse("ReadVariableString", std::string("<return>") + text + "</return>")));
    EXPECT_EQ(vm->ReadVariableString(1), text);
  }
  // Mere indentation inside the element gives a null record, not a record with default fields.
  k.reply(Reply::soap(variableResponse("GetVariable", "<return>\n  </return>")));
  EXPECT_EQ(vm->GetVariable(1), nullptr);
  // The nil mark is honoured although the element holds a space; without it, blank text is a
  // conversion error for an integer.
  k.reply(Reply::soap(variableResponse("ReadVariableInteger", "<return xsi:nil=\"true\"> </return>")));
  EXPECT_EQ(vm->ReadVariableInteger(1), 0);
}

// Text of nothing but white space counts only where a string receives it: a declared string
// (result or field) and a variant typed xsd:string keep it; every other receiver sees no text,
// so the error texts carry nothing of it. Each case answers one call with the white space in
// one place and shows what the call gave.
TEST(Response, WhiteSpaceOnlyTextCountsForStringsAlone) {
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  auto vm = bindTo<IZELVariableManager>(k);
  // A variable record with the white space as the text of one element.
  auto variable = [](std::string_view element, std::string_view attributes = {}) {
    // The closure copies the string_views, not their characters. The arguments must outlive the
    // table of cases, which the string literals passed here do.
    return [=](const std::string& blank) {
      const std::string inner = std::string("<") + std::string(element) + std::string(attributes) + ">" + blank + "</" +
                                std::string(element) + ">";
      // Fields whose names start with "Value" are wrapped in the nested value record; others, such
      // as VariableUpdated, stand directly in the variable.
      const bool ofValue = element.starts_with("Value");
      return variableResponse(
          "GetVariable",
          "<return xsi:type=\"NS2:TZELVariable\"><VariableID>7</VariableID>" +
              (ofValue ? "<VariableValue xsi:type=\"NS2:TZELVarValue\">" + inner + "</VariableValue>" : inner) +
              "</return>");
    };
  };
  auto result = [](std::string_view operation) {
    return [=](const std::string& blank) { return variableResponse(operation, "<return>" + blank + "</return>"); };
  };
  // Throws if either record is missing, so the cases can follow both pointers. The returned
  // variable lives until the end of the expression that uses it, which is why the cases turn the
  // field into a new string at once.
  auto value = [&] {
    auto v = vm->GetVariable(7);
    if (v == nullptr || v->VariableValue == nullptr) throw std::runtime_error("no variable value");
    return v;
  };
  // Unassigned is tested first and has its own word, so it cannot be mistaken for an empty string,
  // which prints as "string ''".
  auto variant = [](const zel::Variant& v) -> std::string {
    if (v.kind() == zel::Variant::Kind::Unassigned) return "unassigned";
    if (const auto* s = v.get<std::string>()) return "string '" + *s + "'";
    return "another kind";
  };
  // Errors are turned into text as well, so the expected string is either a rendered value or the
  // message of the error.
  struct Case {
    const char* receiver;
    std::function<std::string(const std::string& blank)> response;
    std::function<std::string()> call;  // what the call gave, as text
    std::string expected;               // "{}" stands for the white space as a string holds it
  };
  // For the blank " ", the pattern "'{}'" becomes "' '". Numbers and the enumeration fail with
  // messages that show no text, while a boolean quietly reads as false and a date-time as absent.
  // The lambdas refer to locals of this test and must not outlive it.
  const Case cases[] = {
      {"string result", result("ReadVariableString"), [&] { return "'" + vm->ReadVariableString(7) + "'"; }, "'{}'"},
      {"string field", variable("ValueString"), [&] { return "'" + value()->VariableValue->ValueString + "'"; },
       "'{}'"},
      {"variant typed xsd:string", variable("ValueVariant", " xsi:type=\"xsd:string\""),
       [&] { return variant(value()->VariableValue->ValueVariant); }, "string '{}'"},
      {"variant without type", variable("ValueVariant"), [&] { return variant(value()->VariableValue->ValueVariant); },
       "unassigned"},
      {"variant typed xsd:int", variable("ValueVariant", " xsi:type=\"xsd:int\""),
       [&] { return variant(value()->VariableValue->ValueVariant); }, "unassigned"},
      {"integer result", result("ReadVariableInteger"), [&] { return std::to_string(vm->ReadVariableInteger(7)); },
       "'' ist kein gültiger Integerwert"},
      {"integer field", variable("ValueInteger"), [&] { return std::to_string(value()->VariableValue->ValueInteger); },
       "'' ist kein gültiger Integerwert"},
      {"float result", result("ReadVariableFloat"), [&] { return std::to_string(vm->ReadVariableFloat(7)); },
       "'' ist kein gültiger Gleitkommawert"},
      {"boolean result", result("ReadVariableBoolean"), [&] { return vm->ReadVariableBoolean(7) ? "true" : "false"; },
       "false"},
      {"enumeration field", variable("ValueType"), [&] { return std::to_string(value()->VariableValue->ValueType); },
       "Ungültiges Eigenschaftselement: "},
      {"date-time field", variable("VariableUpdated"),
       [&] {
         auto v = vm->GetVariable(7);
         return v && v->VariableUpdated ? "'" + v->VariableUpdated->text() + "'" : "none";
       },
       "none"},
      {"fault parts",
       [](const std::string& blank) {
         // Using Fault as the operation name in the envelope's own namespace makes soapResponse
         // produce a real fault element.
         return soapResponse("Fault",
                             "<faultcode>" + blank + "</faultcode><faultstring>" + blank +
                                 "</faultstring><faultactor>" + blank + "</faultactor><detail>" + blank + "</detail>",
                             "http://schemas.xmlsoap.org/soap/envelope/");
       },
       [&] {
         // Caught here rather than in the loop below, because that handler reports only what() and
         // this case checks the four parts. The detail keeps its element but loses the blank text,
         // giving "<detail/>".
         try {
           vm->ReadVariableString(7);
         } catch (const zel::FaultError& e) {
           return "string '" + std::string(e.what()) + "' code '" + e.faultCode() + "' actor '" + e.faultActor() +
                  "' detail '" + e.detail() + "'";
         }
         return std::string("no fault");
       },
       "string '' code '' actor '' detail '<detail/>'"},
      {"missing result, the response element alone",
       [](const std::string& blank) { return soapResponse("GetKernelVersionResponse", blank); },
       [&] { return std::to_string(sk->GetKernelVersion()); },
       "SOAP-Antwortpaket: Ergebniselement erwartet, \"<NS1:GetKernelVersionResponse "
       "xmlns:NS1=\"urn:UZELTypes-IZELSimpleKernel\"/>\" gefunden"},
      {"missing result, two children",
       [](const std::string& blank) {
         // The blanks are dropped from the quote, so both children appear as empty tags.
         return soapResponse("GetKernelVersionResponse", "<a>" + blank + "</a><b>" + blank + "</b>");
       },
       [&] { return std::to_string(sk->GetKernelVersion()); },
       "SOAP-Antwortpaket: Ergebniselement erwartet, \"<NS1:GetKernelVersionResponse "
       "xmlns:NS1=\"urn:UZELTypes-IZELSimpleKernel\"><a/><b/></NS1:GetKernelVersionResponse>\" gefunden"},
  };
  struct Blank {
    const char* xml;   // as sent
    const char* text;  // as a string holds it
  };
  // An XML parser turns a literal CR LF into a single LF. The carriage return is therefore sent as
  // a character reference, which survives and reaches the string as a real one.
  const Blank blanks[] = {{" ", " "}, {"\t\n  ", "\t\n  "}, {"&#13;\n", "\r\n"}, {"\n", "\n"}};
  for (const Blank& blank : blanks) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.receiver) + " holding '" + blank.xml + "'");
      k.reply(Reply::soap(c.response(blank.xml)));
      std::string got;
      try {
        got = c.call();
      } catch (const zel::FaultError& e) {
        // The prefix keeps an unexpected fault from passing for a reading error with the same
        // text.
        got = std::string("fault ") + e.what();
      } catch (const zel::Error& e) {
        got = e.what();
      }
      std::string expected = c.expected;
      // Only patterns with the marker are changed, and what goes in is the text as held, not as
      // sent. The others are compared as they stand.
      if (const auto at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, blank.text);
      EXPECT_EQ(got, expected);
    }
  }
  // The two proxies made 56 calls between them, 14 cases with 4 blanks each, many of them ending
  // in an error.
  EXPECT_EQ(k.connectionsAccepted(), 2) << "one per proxy: reading errors keep the connection";
}

// The result is only a reference: "#1" leads to the variable, whose profile in turn refers to
// "#2". The step is 0.1f written with 15 digits and must round back to exactly that float, so the
// check uses equality and no tolerance.
TEST(Response, FloatFieldReadsBack) {
  TestKernel k;
  const std::string refs =
      "<NS2:TZELVariable id=\"1\" xsi:type=\"NS2:TZELVariable\"><VariableID>7</VariableID>"
      "<VariableProfile href=\"#2\"/></NS2:TZELVariable>"
      "<NS2:TZELVarProfile id=\"2\" xsi:type=\"NS2:TZELVarProfile\"><StepSize>0.100000001490116</StepSize>"
      "</NS2:TZELVarProfile>";
  k.reply(Reply::soap(variableResponse("GetVariable", "<return href=\"#1\"/>", refs)));
  const auto v = bindTo<IZELVariableManager>(k)->GetVariable(7);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->VariableProfile, nullptr);
  EXPECT_EQ(v->VariableProfile->StepSize, 0.1f);
}

// A float too small to represent reads as zero, whatever the width of its receiver: it is no
// malformed text.
TEST(Response, FloatTooSmallToRepresentReadsAsZero) {
  TestKernel k;
  // 1E-400 lies far below the smallest positive double, about 4.9E-324, so even the 64-bit result
  // underflows.
  k.reply(Reply::soap(variableResponse("ReadVariableFloat", "<return>1E-400</return>")));
  // StepSize is reached through a referenced profile because it is the 32-bit receiver in this
  // test; ReadVariableFloat covers the 64-bit one.
  const std::string refs =
      "<NS2:TZELVariable id=\"1\" xsi:type=\"NS2:TZELVariable\"><VariableID>7</VariableID>"
      "<VariableProfile href=\"#2\"/></NS2:TZELVariable>"
      "<NS2:TZELVarProfile id=\"2\" xsi:type=\"NS2:TZELVarProfile\"><StepSize>1E-400</StepSize>"
      "</NS2:TZELVarProfile>";
  k.reply(Reply::soap(variableResponse("GetVariable", "<return href=\"#1\"/>", refs)));
  auto vm = bindTo<IZELVariableManager>(k);
  EXPECT_EQ(vm->ReadVariableFloat(1), 0.0);  // 64 bits
  const auto v = vm->GetVariable(7);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->VariableProfile, nullptr);
  EXPECT_EQ(v->VariableProfile->StepSize, 0.0f);  // 32 bits
}

}  // namespace
}  // namespace zeltest
