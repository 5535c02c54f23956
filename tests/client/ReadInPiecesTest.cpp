// A response read as it arrives: the same answers, delivered in one piece, one byte per read
// or in random pieces, give the same values or the same error.
#include "ClientTestSupport.h"
#include "HostileAnswers.h"

#include "api/Registry.h"
#include "api/UZELModule.h"
#include "api/UZELVariableManager.h"
#include "client/soap/SoapReader.h"
#include "server/ResponseWriter.h"

#include <optional>
#include <random>

namespace zeltest {
namespace {

struct Answer {
  std::string name;
  const zel::ServiceInfo& (*service)();
  std::string_view operation;
  std::string body;
};

const std::string kNs2 = "urn:UZELTypes";

// A list of records each sent by reference, with records and lists inside them sent by
// reference too, as the kernel writes them.
std::string variablesByReference(int count) {
  TZELVariables vars;
  for (int i = 0; i < count; ++i) {
    auto v = std::make_unique<TZELVariable>();
    v->VariableID = static_cast<std::uint16_t>(10000 + i);
    v->VariableValue = std::make_unique<TZELVarValue>();
    v->VariableValue->ValueType = vtString;
    v->VariableValue->ValueString = "Küche " + std::to_string(i) + "  ";
    v->VariableProfile = std::make_unique<TZELVarProfile>();
    for (int n = 0; n < 2; ++n) {
      auto nv = std::make_unique<TZELNamedValue>();
      nv->Value = n;
      nv->Name_ = "Stufe " + std::to_string(n);
      v->VariableProfile->NamedValues.push_back(std::move(nv));
    }
    vars.push_back(std::move(v));
  }
  const auto& svc = IZELVariableManager::Service();
  TVariableIDs ids;
  const zel::Argument args[] = {{&ids, nullptr}};
  return zel::writeResponse(svc, *svc.find("GetVariables"), &vars, args);
}

std::vector<Answer> answers() {
  const auto kernel = &IZELSimpleKernel::Service;
  const auto variables = &IZELVariableManager::Service;
  std::vector<Answer> out;
  for (const hostile::XmlCase& c : hostile::xmlCases())
    out.push_back(
        {c.name, c.variableCall ? variables : kernel, c.variableCall ? "GetVariable" : "GetKernelVersion", c.body});
  out.push_back({"a simple result", kernel, "GetKernelVersion", versionResponse(21)});
  out.push_back({"records by reference", variables, "GetVariables", variablesByReference(25)});
  out.push_back(
      {"references among the Body's children and beside it", variables, "GetVariables", [] {
         std::string body = variableResponse(
             "GetVariables",
             "<return><item href=\"#b\"/><item href=\"#2\"/><item href=\"#1\"/><item href=\"#9\"/>"
             "<item href=\"#2\"/></return>",
             "<NS2:TZELVariable id=\"1\"><VariableID>1</VariableID><VariableValue href=\"#v\"/></NS2:TZELVariable>"
             "<NS2:TZELVariable id=\"2\"><VariableID>2</VariableID></NS2:TZELVariable>"
             "<NS2:TZELVariable id=\"1\"><VariableID>99</VariableID></NS2:TZELVariable>"
             "<NS2:TZELVariable id=\"b\"><VariableID>11</VariableID></NS2:TZELVariable>"
             "<NS2:TZELVarValue id=\"v\"><ValueType>vtString</ValueType><ValueString> "
             "</ValueString></NS2:TZELVarValue>");
         body.insert(body.find("</SOAP-ENV:Body>") + 16,
                     "<NS2:TZELVariable xmlns:NS2=\"urn:UZELTypes\" id=\"9\"><VariableID>9</VariableID>"
                     "</NS2:TZELVariable>");
         return body;
       }()});
  out.push_back({"an element before the references to it", variables, "GetVariable",
                 soapResponse("GetVariableResponse",
                              "<return><VariableID>4</VariableID><VariableValue href=\"#1\"/>"
                              "<VariableProfile><NamedValues><item href=\"#2\"/><item href=\"#2\"/></NamedValues>"
                              "</VariableProfile></return>",
                              kVariableManagerNs,
                              "<NS2:TZELNamedValue id=\"2\"><Name>an</Name><Value>1</Value></NS2:TZELNamedValue>"
                              "<NS2:TZELVarValue id=\"1\"><ValueType>vtArray</ValueType><ValueArray>"
                              "<item><ValueType>vtInteger</ValueType><ValueInteger>-3</ValueInteger></item>"
                              "</ValueArray></NS2:TZELVarValue>")});
  out.push_back({"text in pieces, CDATA, comments and entities", variables, "GetVariable",
                 variableResponse("GetVariable",
                                  "<return><VariableValue><ValueType>vtString</ValueType><ValueString>a&amp;b<!-- c "
                                  "--><![CDATA[<d>]]>&#xE4;\r\ne</ValueString><ValueVariant xsi:type=\"xsd:string\">"
                                  "  </ValueVariant></VariableValue><VariableUpdated xsi:nil=\"true\"/></return>")});
  out.push_back({"a fault", kernel, "GetKernelVersion",
                 hostile::envelope("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                   "<faultstring>Zugriff verweigert</faultstring><detail><e:why xmlns:e=\"urn:e\">"
                                   "<code>7</code></e:why></detail></SOAP-ENV:Fault></SOAP-ENV:Body>")});
  out.push_back(
      {"an in-out value beside the result", variables, "ReadVariableStringEx",
       variableResponse("ReadVariableStringEx", "<Base64Encoded>true</Base64Encoded><return>SGFsbG8=</return>")});
  out.push_back({"a header block", &IZELModule::Service, "GetStatusVariables",
                 soapResponse("GetStatusVariablesResponse", "<return/>", "urn:UZELTypes-IZELModule", {},
                              "<h:TIDHeader xmlns:h=\"urn:UZELModuleTypes\"><ID>42</ID></h:TIDHeader>")});
  return out;
}

using Pieces = std::vector<std::size_t>;  // the sizes of the reads; the last one takes the rest

Pieces onePiece(std::size_t) { return {}; }
Pieces byteByByte(std::size_t size) { return Pieces(size, 1); }
Pieces randomPieces(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> sizes(1, 97);
  Pieces out;
  for (std::size_t total = 0; total < size;) total += out.emplace_back(sizes(random));
  return out;
}

// What reading the answer in these pieces gives: the values as the kernel's side would write
// them again, with the header blocks read, or the error.
std::string outcome(const Answer& a, const Pieces& pieces) {
  const zel::ServiceInfo& service = a.service();
  const zel::OperationInfo& op = *service.find(a.operation);
  std::vector<zel::AnyValue> slots;
  std::vector<zel::Argument> args;
  for (const zel::ParamInfo& p : op.params) slots.emplace_back(p.type());
  for (const zel::AnyValue& v : slots) args.push_back({v.slot(), nullptr});
  std::optional<zel::AnyValue> result;
  if (op.result != nullptr) result.emplace(op.result());
  std::vector<zel::ReceivedHeader> headers;
  try {
    zel::ResponseReader reader(zel::serviceCatalogue(), service, op, result ? result->slot() : nullptr, args, headers);
    reader.expect(a.body.size());  // as a Content-Length announces it
    std::string_view rest = a.body;
    for (const std::size_t n : pieces) {
      if (rest.empty()) break;
      reader.feed(rest.substr(0, n));
      rest.remove_prefix(std::min(n, rest.size()));
    }
    reader.feed(rest);
    reader.finish();
  } catch (const zel::Error& e) {
    return std::string("error: ") + typeid(e).name() + ": " + e.what();
  }
  std::string out = zel::writeResponse(service, op, result ? result->slot() : nullptr, args);
  for (const zel::ReceivedHeader& h : headers) {
    const auto* id = static_cast<const std::unique_ptr<TIDHeader>*>(h.value.slot());
    out += "\nheader " + std::string(h.value.type().xmlName) + " " + std::to_string((*id)->ID);
  }
  return out;
}

TEST(ReadInPieces, EverySplitGivesTheSameOutcome) {
  for (const Answer& a : answers()) {
    SCOPED_TRACE(a.name);
    const std::string whole = outcome(a, onePiece(a.body.size()));
    EXPECT_EQ(outcome(a, byteByByte(a.body.size())), whole);
    for (const unsigned seed : {1u, 2u, 3u}) EXPECT_EQ(outcome(a, randomPieces(a.body.size(), seed)), whole);
  }
}

// The good answers above read what they hold (the hostile ones are checked by HostileXmlTest).
TEST(ReadInPieces, GoodAnswersReadTheirValues) {
  const auto all = answers();
  auto find = [&](std::string_view name) -> const Answer& {
    return *std::find_if(all.begin(), all.end(), [&](const Answer& a) { return a.name == name; });
  };
  const std::string byReference = outcome(find("records by reference"), byteByByte(1));
  EXPECT_EQ(byReference, variablesByReference(25)) << "written again, the answer is the same";

  const std::string earlier = outcome(find("an element before the references to it"), randomPieces(1, 7));
  EXPECT_NE(earlier.find("<ValueInteger xsi:type=\"xsd:int\">-3</ValueInteger>"), std::string::npos) << earlier;
  EXPECT_NE(earlier.find("<Name xsi:type=\"xsd:string\">an</Name>"), std::string::npos) << earlier;

  const std::string text = outcome(find("text in pieces, CDATA, comments and entities"), byteByByte(1));
  EXPECT_NE(text.find("a&amp;b&lt;d&gt;\xC3\xA4\ne"), std::string::npos) << text;

  EXPECT_EQ(outcome(find("a fault"), {}),
            std::string("error: ") + typeid(zel::FaultError).name() + ": Zugriff verweigert");
  const std::string inOut = outcome(find("an in-out value beside the result"), byteByByte(1));
  EXPECT_NE(inOut.find(">true</Base64Encoded>"), std::string::npos) << inOut;
  EXPECT_NE(inOut.find(">SGFsbG8=</return>"), std::string::npos) << inOut;
  EXPECT_NE(outcome(find("a header block"), byteByByte(1)).find("header TIDHeader 42"), std::string::npos);
}

// Chains of forward references whose elements are referred to again after they were read, so
// that their values are copied when the whole answer has arrived, and a copy's element holds
// a slot that another copy fills. Every copy must hold the whole value: none is taken of an
// element before the copies inside it are made, whichever was met first.
std::unique_ptr<TZELVarValue> integerValue(std::int32_t n) {
  auto v = std::make_unique<TZELVarValue>();
  v->ValueType = vtInteger;
  v->ValueInteger = n;
  return v;
}
std::unique_ptr<TZELVarValue> arrayOf(std::unique_ptr<TZELVarValue> item) {
  auto v = std::make_unique<TZELVarValue>();
  v->ValueType = vtArray;
  v->ValueArray.push_back(std::move(item));
  return v;
}
// A GetVariables answer whose variables hold these values, as the kernel's side writes it.
std::string variablesHolding(std::vector<std::unique_ptr<TZELVarValue>> values) {
  TZELVariables vars;
  for (auto& value : values) {
    auto v = std::make_unique<TZELVariable>();
    v->VariableValue = std::move(value);
    vars.push_back(std::move(v));
  }
  const auto& svc = IZELVariableManager::Service();
  TVariableIDs ids;
  const zel::Argument args[] = {{&ids, nullptr}};
  return zel::writeResponse(svc, *svc.find("GetVariables"), &vars, args);
}
std::string variablesReferring(const std::vector<std::string>& ids, std::string_view elements) {
  std::string items;
  for (const std::string& id : ids) items += "<item><VariableValue href=\"#" + id + "\"/></item>";
  return variableResponse("GetVariables", "<return>" + items + "</return>", elements);
}
std::string valueElement(std::string_view id, std::string_view inner) {
  return "<NS2:TZELVarValue id=\"" + std::string(id) + "\">" + std::string(inner) + "</NS2:TZELVarValue>";
}
const std::string kSixtySix = "<ValueType>vtInteger</ValueType><ValueInteger>66</ValueInteger>";
std::string arrayReferring(std::string_view id) {
  return "<ValueType>vtArray</ValueType><ValueArray><item href=\"#" + std::string(id) + "\"/></ValueArray>";
}

TEST(ReadInPieces, CopiesOfReferencedElementsAreWhole) {
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  };
  std::vector<Case> cases;
  {
    // A holds B (forward), B holds C (read before); A and C are referred to again after they
    // were read: A's copy is met before the copy of C into B is.
    std::vector<std::unique_ptr<TZELVarValue>> v;
    v.push_back(integerValue(66));                             // C
    v.push_back(arrayOf(arrayOf(integerValue(66))));           // A, B, C
    v.push_back(arrayOf(arrayOf(arrayOf(integerValue(66)))));  // D holding A
    cases.push_back(
        {"a copy whose element gets a copy later",
         variablesReferring({"c", "a", "d"}, valueElement("c", kSixtySix) + valueElement("a", arrayReferring("b")) +
                                                 valueElement("d", arrayReferring("a")) +
                                                 valueElement("b", arrayReferring("c"))),
         variablesHolding(std::move(v))});
  }
  {
    // A holds C (read before) and is referred to again after it was read: the copy of C into A
    // is met before A's copy.
    std::vector<std::unique_ptr<TZELVarValue>> v;
    v.push_back(integerValue(66));                    // C
    v.push_back(arrayOf(integerValue(66)));           // A
    v.push_back(arrayOf(arrayOf(integerValue(66))));  // D holding A
    cases.push_back(
        {"a copy whose element got a copy before",
         variablesReferring({"c", "a", "d"}, valueElement("c", kSixtySix) + valueElement("a", arrayReferring("c")) +
                                                 valueElement("d", arrayReferring("a"))),
         variablesHolding(std::move(v))});
  }
  {
    // A chain of both: A -> B -> C, each read where it is first referred to and each copied
    // again further on, in the order that makes every copy wait for the one before it.
    std::vector<std::unique_ptr<TZELVarValue>> v;
    v.push_back(integerValue(66));                             // C
    v.push_back(arrayOf(integerValue(66)));                    // B
    v.push_back(arrayOf(arrayOf(integerValue(66))));           // A
    v.push_back(arrayOf(arrayOf(arrayOf(integerValue(66)))));  // D holding A
    v.push_back(arrayOf(arrayOf(integerValue(66))));           // E holding B
    cases.push_back(
        {"a chain copied at every link",
         variablesReferring({"c", "b", "a", "d", "e"},
                            valueElement("c", kSixtySix) + valueElement("b", arrayReferring("c")) +
                                valueElement("a", arrayReferring("b")) + valueElement("d", arrayReferring("a")) +
                                valueElement("e", arrayReferring("b"))),
         variablesHolding(std::move(v))});
  }
  // Y holds P (forward), X holds Y, P holds X: a cycle that only the copies close.
  cases.push_back(
      {"elements holding one another through copies",
       variablesReferring({"y", "x"}, valueElement("y", arrayReferring("p")) + valueElement("x", arrayReferring("y")) +
                                          valueElement("p", arrayReferring("x"))),
       std::string("error: ") + typeid(zel::ResponseError).name() + ": The response holds a cyclic reference \"#y\""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer a{c.name, &IZELVariableManager::Service, "GetVariables", c.body};
    EXPECT_EQ(outcome(a, onePiece(a.body.size())), c.expected);
    EXPECT_EQ(outcome(a, byteByByte(a.body.size())), c.expected);
  }
}

// A reference whose element comes in a later read: the slot stays empty until it arrives.
TEST(ReadInPieces, ForwardReferenceFilledWhenItsElementArrives) {
  const std::string body = variableResponse(
      "GetVariable", "<return href=\"#1\"/>",
      "<NS2:TZELVariable id=\"1\"><VariableID>7</VariableID><VariableValue href=\"#2\"/></NS2:TZELVariable>"
      "<NS2:TZELVarValue id=\"2\"><ValueType>vtFloat</ValueType><ValueFloat>2.5</ValueFloat></NS2:TZELVarValue>");
  const zel::ServiceInfo& service = IZELVariableManager::Service();
  std::unique_ptr<TZELVariable> result;
  std::vector<zel::ReceivedHeader> headers;
  zel::ResponseReader reader(zel::serviceCatalogue(), service, *service.find("GetVariable"), &result, {}, headers);
  const std::size_t first = body.find("<NS2:TZELVariable id=");
  const std::size_t second = body.find("<NS2:TZELVarValue id=");
  reader.feed(std::string_view(body).substr(0, first));
  EXPECT_EQ(result, nullptr) << "the referenced record has not arrived";
  reader.feed(std::string_view(body).substr(first, second - first));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->VariableID, 7);
  EXPECT_EQ(result->VariableValue, nullptr) << "its value has not arrived";
  reader.feed(std::string_view(body).substr(second));
  reader.finish();
  ASSERT_NE(result->VariableValue, nullptr);
  EXPECT_EQ(result->VariableValue->ValueFloat, 2.5);
}

}  // namespace
}  // namespace zeltest
