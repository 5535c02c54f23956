// Responses that are not what a kernel sends: each ends the call with a clean error, and the
// proxy's next call on the same connection works.
#include "ClientTestSupport.h"

#include "api/UZELVariableManager.h"

namespace zeltest {
namespace {

using namespace std::chrono_literals;

const std::string kEnv =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:NS2=\"urn:UZELTypes\">";

std::string envelope(std::string_view inner) { return kEnv + std::string(inner) + "</SOAP-ENV:Envelope>"; }

// A GetVariable response whose result refers to record 1, with the records given.
std::string variableWithRefs(std::string_view refs) {
  return variableResponse("GetVariable", "<return href=\"#1\"/>", refs);
}

enum class Kind { Response, Fault, Conversion };

struct XmlCase {
  const char* name;
  std::string body;
  Kind kind;
  std::string message;  // the whole message, or its start when prefix is set
  bool prefix = false;
  bool variableCall = false;  // GetVariable instead of GetKernelVersion
};

// Nested elements, built without recursion in the reader's way.
std::string nested(std::size_t depth, std::string_view open, std::string_view close, std::string_view core = {}) {
  std::string s;
  s.reserve(depth * (open.size() + close.size()) + core.size());
  for (std::size_t i = 0; i < depth; ++i) s += open;
  s += core;
  for (std::size_t i = 0; i < depth; ++i) s += close;
  return s;
}

std::vector<XmlCase> xmlCases() {
  std::vector<XmlCase> cases;
  const std::string deeper = "The response nests values deeper than 200 levels";
  cases.push_back({"not XML", "this is not XML at all", Kind::Response, "The response is not XML", true});
  cases.push_back(
      {"unclosed element", envelope("<SOAP-ENV:Body><a>"), Kind::Response, "The response is not XML", true});
  cases.push_back({"wrong document element", "<m:Message xmlns:m=\"urn:other\"/>", Kind::Response,
                   "Dokumentelement http://schemas.xmlsoap.org/soap/envelope/:Envelope erwartet, urn:other:Message "
                   "gefunden"});
  cases.push_back({"SOAP 1.2 envelope",
                   "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
                   Kind::Response,
                   "Dokumentelement http://schemas.xmlsoap.org/soap/envelope/:Envelope erwartet, "
                   "http://www.w3.org/2003/05/soap-envelope:Envelope gefunden"});
  cases.push_back(
      {"two Bodies", envelope("<SOAP-ENV:Body/><SOAP-ENV:Body/>"), Kind::Response, "Ungültige SOAP-Antwort"});
  cases.push_back({"two Headers", envelope("<SOAP-ENV:Header/><SOAP-ENV:Header/><SOAP-ENV:Body/>"), Kind::Response,
                   "Ungültige SOAP-Antwort"});
  cases.push_back({"mustUnderstand header block",
                   envelope("<SOAP-ENV:Header><x:Session xmlns:x=\"urn:x\" SOAP-ENV:mustUnderstand=\"1\">1"
                            "</x:Session></SOAP-ENV:Header><SOAP-ENV:Body/>"),
                   Kind::Fault, "SOAP-Header Session mit Attribut 'mustUnderstand' true wurde nicht behandelt"});
  cases.push_back({"mustUnderstand TRUE",
                   envelope("<SOAP-ENV:Header><x:Lock xmlns:x=\"urn:x\" SOAP-ENV:mustUnderstand=\"TRUE\"/>"
                            "</SOAP-ENV:Header><SOAP-ENV:Body/>"),
                   Kind::Fault, "SOAP-Header Lock mit Attribut 'mustUnderstand' true wurde nicht behandelt"});
  cases.push_back({"href to a missing id",
                   variableWithRefs("<NS2:TZELVariable id=\"1\" xsi:type=\"NS2:TZELVariable\">"
                                    "<VariableValue href=\"#99\"/></NS2:TZELVariable>"),
                   Kind::Response, "The response refers to \"#99\", which it does not hold", false, true});
  cases.push_back({"result href to a missing id", variableResponse("GetVariable", "<return href=\"#5\"/>"),
                   Kind::Response, "The response refers to \"#5\", which it does not hold", false, true});
  cases.push_back({"record referring to itself",
                   variableWithRefs("<NS2:TZELVariable id=\"1\" xsi:type=\"NS2:TZELVariable\">"
                                    "<VariableProfile href=\"#1\"/></NS2:TZELVariable>"),
                   Kind::Response, "The response holds a cyclic reference \"#1\"", false, true});
  cases.push_back(
      {"two records referring to each other",
       variableWithRefs("<NS2:TZELVariable id=\"1\"><VariableValue href=\"#2\"/></NS2:TZELVariable>"
                        "<NS2:TZELVarValue id=\"2\"><ValueArray xsi:type=\"SOAP-ENC:Array\"><item href=\"#3\"/>"
                        "</ValueArray></NS2:TZELVarValue>"
                        "<NS2:TZELVarValue id=\"3\"><ValueArray><item href=\"#2\"/></ValueArray></NS2:TZELVarValue>"),
       Kind::Response, "The response holds a cyclic reference \"#2\"", false, true});
  {
    // Each record refers twice to the next: 2^40 reads if references were followed blindly.
    std::string refs = "<NS2:TZELVariable id=\"1\"><VariableValue href=\"#2\"/></NS2:TZELVariable>";
    for (int i = 2; i <= 41; ++i) {
      const std::string next = i == 41 ? "" : "<item href=\"#" + std::to_string(i + 1) + "\"/>";
      refs += "<NS2:TZELVarValue id=\"" + std::to_string(i) + "\"><ValueArray>" + next + next +
              "</ValueArray></NS2:TZELVarValue>";
    }
    cases.push_back({"references fanning out", variableWithRefs(refs), Kind::Response,
                     "The response holds more values than the client reads", true, true});
  }
  cases.push_back({"100000 nested TZELVarValue arrays",
                   variableResponse("GetVariable", "<return><VariableValue>" +
                                                       nested(100'000, "<ValueArray><item>", "</item></ValueArray>") +
                                                       "</VariableValue></return>"),
                   Kind::Response, deeper, false, true});
  cases.push_back(
      {"100000 nested variant arrays",
       variableResponse("GetVariable", "<return><VariableValue><ValueVariant>" + nested(100'000, "<V>", "</V>", "1") +
                                           "</ValueVariant></VariableValue></return>"),
       Kind::Response, deeper, false, true});
  {
    std::string refs = "<NS2:TZELVariable id=\"1\"><VariableValue href=\"#2\"/></NS2:TZELVariable>";
    for (int i = 2; i < 100'000; ++i)
      refs += "<NS2:TZELVarValue id=\"" + std::to_string(i) + "\"><ValueArray><item href=\"#" + std::to_string(i + 1) +
              "\"/></ValueArray></NS2:TZELVarValue>";
    cases.push_back(
        {"100000 records chained by reference", variableWithRefs(refs), Kind::Response, deeper, false, true});
  }
  const std::string dtdMessage = "The response carries a document type declaration";
  cases.push_back({"internal DTD entity",
                   "<!DOCTYPE SOAP-ENV:Envelope [<!ENTITY v \"7\">]>" +
                       versionResponse(0).substr(versionResponse(0).find("<SOAP-ENV:Envelope")),
                   Kind::Response, dtdMessage, true});
  {
    std::string bomb = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i) {
      bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
      for (int j = 0; j < 10; ++j) bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
      bomb += "\">";
    }
    bomb += "]>" + envelope("<SOAP-ENV:Body><r><return>&lol9;</return></r></SOAP-ENV:Body>");
    cases.push_back({"entity expansion bomb", bomb, Kind::Response, dtdMessage, true});
  }
  cases.push_back({"invalid UTF-8 in a text", soapResponse("GetKernelVersionResponse", "<return>\xC3\x28\xFF</return>"),
                   Kind::Conversion, "The response holds text that is not valid UTF-8", true});
  cases.push_back({"text where a number belongs", soapResponse("GetKernelVersionResponse", "<return>x7</return>"),
                   Kind::Conversion, "'x7' ist kein gültiger Integerwert"});
  cases.push_back({"unknown enumerator in a record field",
                   variableResponse("GetVariable",
                                    "<return><VariableValue><ValueType>vtQuantum</ValueType></VariableValue></return>"),
                   Kind::Conversion, "Ungültiges Eigenschaftselement: vtQuantum", false, true});
  return cases;
}

TEST(HostileXml, EachEndsOneCallCleanly) {
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  auto vm = bindTo<IZELVariableManager>(k);
  for (const XmlCase& c : xmlCases()) {
    SCOPED_TRACE(c.name);
    k.reply(Reply::soap(c.body));
    auto call = [&] {
      if (c.variableCall)
        vm->GetVariable(1);
      else
        sk->GetKernelVersion();
    };
    std::string message;
    switch (c.kind) {
      case Kind::Response:
        message = expectError<zel::ResponseError>(call).what();
        break;
      case Kind::Conversion:
        message = expectError<zel::ConversionError>(call).what();
        break;
      case Kind::Fault: {
        const auto e = expectError<zel::FaultError>(call);
        EXPECT_EQ(e.faultCode(), "MustUnderstand");
        message = e.what();
        break;
      }
    }
    if (c.prefix)
      EXPECT_TRUE(message.starts_with(c.message)) << message;
    else
      EXPECT_EQ(message, c.message);
    // The same proxy goes on, on the same connection.
    k.reply(c.variableCall ? Reply::soap(variableResponse("GetVariable", "<return><VariableID>3</VariableID></return>"))
                           : versionReply(21));
    if (c.variableCall) {
      const auto v = vm->GetVariable(3);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->VariableID, 3);
    } else {
      EXPECT_EQ(sk->GetKernelVersion(), 21);
    }
  }
  EXPECT_EQ(k.connectionsAccepted(), 2) << "one kept connection per proxy";
}

TEST(HostileXml, SharedReferencesAreReadOnceEach) {
  // Two references to one number are not a cycle: both read the same content.
  TestKernel k;
  k.reply(Reply::soap(variableWithRefs(
      "<NS2:TZELVariable id=\"1\"><VariableValue href=\"#2\"/></NS2:TZELVariable>"
      "<NS2:TZELVarValue id=\"2\"><ValueType>vtArray</ValueType><ValueArray><item href=\"#3\"/><item href=\"#3\"/>"
      "</ValueArray></NS2:TZELVarValue>"
      "<NS2:TZELVarValue id=\"3\"><ValueType>vtString</ValueType><ValueString>s</ValueString></NS2:TZELVarValue>")));
  const auto v = bindTo<IZELVariableManager>(k)->GetVariable(1);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->VariableValue, nullptr);
  ASSERT_EQ(v->VariableValue->ValueArray.size(), 2u);
  for (const auto& item : v->VariableValue->ValueArray) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ValueType, vtString);
    EXPECT_EQ(item->ValueString, "s");
  }
  EXPECT_NE(v->VariableValue->ValueArray[0], v->VariableValue->ValueArray[1]) << "each owned once";
}

TEST(HostileXml, ModerateNestingIsRead) {
  // Nesting below the limit reads completely.
  TestKernel k;
  k.reply(Reply::soap(variableResponse(
      "GetVariable", "<return><VariableValue>" +
                         nested(60, "<ValueArray><item><ValueType>vtArray</ValueType>", "</item></ValueArray>") +
                         "</VariableValue></return>")));
  const auto v = bindTo<IZELVariableManager>(k)->GetVariable(1);
  ASSERT_NE(v, nullptr);
  int depth = 0;
  for (const TZELVarValue* p = v->VariableValue.get(); p != nullptr && !p->ValueArray.empty();
       p = p->ValueArray[0].get())
    ++depth;
  EXPECT_EQ(depth, 60);
}

TEST(HostileXml, ExternalEntityIsNeverFetched) {
  TestKernel kernel;
  TestKernel bystander;  // where the entity points: it must see no connection
  bystander.setFallback(Reply::http(200, "OK", "7"));
  const std::string dtd = "<!DOCTYPE SOAP-ENV:Envelope [<!ENTITY ext SYSTEM \"" + bystander.url("entity") + "\">]>";
  kernel.reply(Reply::soap(dtd + envelope("<SOAP-ENV:Body><r><return>&ext;</return></r></SOAP-ENV:Body>")));
  kernel.reply(Reply::soap("<!DOCTYPE SOAP-ENV:Envelope SYSTEM \"" + bystander.url("dtd") + "\">" +
                           envelope("<SOAP-ENV:Body><r><return>7</return></r></SOAP-ENV:Body>")));
  auto sk = bindTo<IZELSimpleKernel>(kernel);
  EXPECT_THROW(sk->GetKernelVersion(), zel::ResponseError);
  EXPECT_THROW(sk->GetKernelVersion(), zel::ResponseError);
  std::this_thread::sleep_for(50ms);  // a fetch would have connected by now
  EXPECT_EQ(bystander.connectionsAccepted(), 0);
}

TEST(HostileXml, HugeTextNode) {
  // 100 MB of text where a number belongs: a clean conversion error, and the connection
  // goes on. (Reading a large text result whole is covered with a smaller one; a body
  // beyond the limit is refused while it streams in.)
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  k.reply(
      Reply::soap(soapResponse("GetKernelVersionResponse", "<return>" + std::string(100u << 20, '7') + "</return>")));
  const auto e = expectError<zel::ConversionError>([&] { sk->GetKernelVersion(); });
  EXPECT_TRUE(std::string_view(e.what()).ends_with("' ist kein gültiger Integerwert"));
  k.reply(versionReply(1));
  EXPECT_EQ(sk->GetKernelVersion(), 1);
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

}  // namespace
}  // namespace zeltest
