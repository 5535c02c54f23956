// What a call puts on the wire: the HTTP request and the SOAP envelope, checked by parsing
// what the test kernel received.
#include "CommaLocale.h"
#include "ClientTestSupport.h"

#include "api/UZELVariableManager.h"

#include <cmath>
#include <limits>

namespace zeltest {
namespace {

using namespace std::chrono_literals;

// Gives the names in document order. pugixml keeps namespace declarations as ordinary attributes,
// so "xmlns:xsd" is listed too, and comparing the whole list catches an extra, missing or moved
// declaration.
std::vector<std::string> attributeNames(pugi::xml_node e) {
  std::vector<std::string> names;
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) names.emplace_back(a.name());
  return names;
}

// Checks the request line and headers of the simplest call, one without arguments.
TEST(Request, ProbeHttpHeaders) {
  TestKernel k;
  // The reply is set before the call, because the call returns only once it has its answer.
  k.reply(versionReply(3));
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(sk->GetKernelVersion(), 3);

  // An ASSERT, since the next line indexes the list; it also shows that one call makes one
  // request.
  ASSERT_EQ(k.requestCount(), 1u);
  const Request r = k.requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/soap/IZELSimpleKernel");
  EXPECT_EQ(r.version, "HTTP/1.1");
  // The count excludes a second SOAPAction line, which the search in the raw head below would not
  // notice.
  EXPECT_EQ(r.headerCount("SOAPAction"), 1u);
  // The exact header line matters: the action in double quotes.
  EXPECT_NE(r.head.find("\r\nSOAPAction: \"urn:UZELTypes-IZELSimpleKernel#GetKernelVersion\"\r\n"), std::string::npos)
      << r.head;
  EXPECT_EQ(r.header("Content-Type"), "text/xml");
  EXPECT_EQ(r.headerCount("Content-Type"), 1u);
  // The test kernel's port is part of the expected value, so a Host header with the bare address
  // fails.
  EXPECT_EQ(r.header("Host"), "127.0.0.1:" + std::to_string(k.port()));
  EXPECT_FALSE(r.header("User-Agent").empty());
  // The length is counted in bytes of the body received. HTTP/1.1 does not allow a Content-Length
  // beside a Transfer-Encoding, hence the check for none below.
  EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
  EXPECT_EQ(r.headerCount("Transfer-Encoding"), 0u);
  // The binding was given no credentials, so the header must be absent, not just empty.
  EXPECT_EQ(r.headerCount("Authorization"), 0u);
}

// Walks the envelope from the outside in. Names are checked twice where the prefix matters: once
// with the namespace resolved, once as the literal text with its prefix.
TEST(Request, ProbeEnvelopeElementByElement) {
  TestKernel k;
  k.reply(versionReply(3));
  auto sk = bindTo<IZELSimpleKernel>(k);
  // The returned number is ignored; only the request that the call leaves at the kernel counts
  // here.
  sk->GetKernelVersion();
  const std::string body = k.requests().at(0).body;

  // The declaration names no encoding; the bytes are UTF-8 without a byte order mark.
  EXPECT_TRUE(body.starts_with("<?xml version=\"1.0\"?>")) << body;

  SoapView v(body);
  ASSERT_TRUE(v.ok()) << v.error();
  const pugi::xml_node env = v.envelope();
  EXPECT_EQ(nameOf(env), (QName{std::string(kEnvNs), "Envelope"}));
  EXPECT_STREQ(env.name(), "SOAP-ENV:Envelope");
  // The four prefixes, declared on the envelope in this order.
  EXPECT_EQ(attributeNames(env),
            (std::vector<std::string>{"xmlns:SOAP-ENV", "xmlns:xsd", "xmlns:xsi", "xmlns:SOAP-ENC"}));
  // EXPECT_STREQ reads up to a terminating null, so the namespace constants passed through data()
  // must be null-terminated, as views of whole string literals are.
  EXPECT_STREQ(env.attribute("xmlns:SOAP-ENV").value(), kEnvNs.data());
  EXPECT_STREQ(env.attribute("xmlns:xsd").value(), kXsd.data());
  EXPECT_STREQ(env.attribute("xmlns:xsi").value(), kXsi.data());
  EXPECT_STREQ(env.attribute("xmlns:SOAP-ENC").value(), kEncNs.data());

  // Without a header record there is no Header at all; the Body is the only child.
  const auto envChildren = children(env);
  ASSERT_EQ(envChildren.size(), 1u);
  EXPECT_FALSE(v.header());
  const pugi::xml_node bodyNode = v.body();
  ASSERT_TRUE(bodyNode);
  EXPECT_STREQ(bodyNode.name(), "SOAP-ENV:Body");
  EXPECT_STREQ(attr(bodyNode, kEnvNs, "encodingStyle").value(), kEncNs.data());

  // The operation element alone, empty, in the service's namespace under NS1 declared on itself.
  const auto bodyChildren = children(bodyNode);
  ASSERT_EQ(bodyChildren.size(), 1u);
  const pugi::xml_node op = bodyChildren[0];
  EXPECT_EQ(nameOf(op), (QName{kSimpleKernelNs, "GetKernelVersion"}));
  EXPECT_STREQ(op.name(), "NS1:GetKernelVersion");
  EXPECT_STREQ(op.attribute("xmlns:NS1").value(), kSimpleKernelNs.c_str());
  // No first child means neither elements nor text, so even white space kept by the parser would
  // fail.
  EXPECT_FALSE(op.first_child()) << "the operation element must be empty";

  // One element per line, two spaces per level.
  EXPECT_NE(body.find("\n  <SOAP-ENV:Body"), std::string::npos);
  // The operation is two levels below the envelope, hence four spaces, where the Body has two.
  EXPECT_NE(body.find("\n    <NS1:GetKernelVersion"), std::string::npos);
}

// Simple arguments are written inside the operation element, in the order of the parameters, and
// not as separate elements beside it.
TEST(Request, WriteVariableIntegerArguments) {
  TestKernel k;
  k.reply(Reply::soap(variableResponse("WriteVariableInteger", "")));
  auto vm = bindTo<IZELVariableManager>(k);
  vm->WriteVariableInteger(12345, 5);

  const Request r = k.requests().at(0);
  EXPECT_EQ(r.header("SOAPAction"), "\"urn:UZELTypes-IZELVariableManager#WriteVariableInteger\"");
  EXPECT_EQ(r.target, "/soap/IZELVariableManager");
  SoapView v(r.body);
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(v.operation(), (QName{kVariableManagerNs, "WriteVariableInteger"}));
  EXPECT_STREQ(v.operationNode().name(), "NS1:WriteVariableInteger");
  ASSERT_EQ(children(v.body()).size(), 1u) << "nothing else in the Body";
  const auto args = children(v.operationNode());
  // Guards the indexing below: args[0] is the variable's ID and args[1] the value.
  ASSERT_EQ(args.size(), 2u);
  // Parameter elements are unqualified and typed.
  EXPECT_EQ(nameOf(args[0]), (QName{"", "VariableID"}));
  EXPECT_EQ(xsiType(args[0]), (QName{std::string(kXsd), "unsignedShort"}));
  EXPECT_EQ(text(args[0]), "12345");
  EXPECT_EQ(nameOf(args[1]), (QName{"", "VarValue"}));
  EXPECT_EQ(xsiType(args[1]), (QName{std::string(kXsd), "int"}));
  EXPECT_EQ(text(args[1]), "5");
}

// The value 40000 is above 32767: held as a signed 16-bit number it would be written as -25536,
// and 65535 as -1. The second argument is signed, so there -1 must stay -1.
TEST(Request, SixteenBitValuesAboveSignedRange) {
  TestKernel k;
  k.reply(Reply::soap(variableResponse("WriteVariableInteger", "")));
  // The replies are queued in the order of the two calls, as each must name the operation it
  // answers.
  k.reply(Reply::soap(variableResponse("GetVariables", "<return xsi:type=\"SOAP-ENC:Array\"/>")));
  auto vm = bindTo<IZELVariableManager>(k);
  vm->WriteVariableInteger(40000, -1);
  // The list holds a value above the signed range, the largest 16-bit value and zero.
  vm->GetVariables({40000, 65535, 0});

  const auto rs = k.requests();
  SoapView a(rs.at(0).body);
  const auto args = children(a.operationNode());
  EXPECT_EQ(text(args.at(0)), "40000");
  EXPECT_EQ(text(args.at(1)), "-1");

  SoapView b(rs.at(1).body);
  const auto list = children(b.operationNode()).at(0);
  EXPECT_EQ(xsiType(list), (QName{std::string(kEncNs), "Array"}));
  const std::string arrayType = attr(list, kEncNs, "arrayType").value();
  EXPECT_EQ(arrayType, "xsd:unsignedShort[3]");
  // The prefix in "xsd:unsignedShort[3]" stands inside an attribute's value, where an XML parser
  // does not resolve it. It has to be looked up from the list element to prove that it is declared
  // there.
  EXPECT_EQ(resolve(list, "xsd"), kXsd);
  const auto items = children(list);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(text(items[0]), "40000");
  EXPECT_EQ(text(items[1]), "65535");
  EXPECT_EQ(text(items[2]), "0");
  for (auto item : items) {
    EXPECT_STREQ(item.name(), "item");
    EXPECT_FALSE(attr(item, kXsi, "type")) << "list items carry no type";
  }
}

// The same number as text in two widths: as64 when sent as a double, as32 after narrowing to a
// float.
struct FloatCase {
  double value;
  const char* as64;
  const char* as32;
};

// The rows show at most 15 significant digits without trailing zeros, so 0.1 + 0.2 gives "0.3".
// The exponent form starts at 1E15 and below 0.00001. The bounds apply to the narrowed value as
// well: 1E15 as a float is 999999986991104, just under the bound, and is written plainly.
TEST(Request, FloatTexts) {
  const FloatCase cases[] = {
      {0.1, "0.1", "0.100000001490116"},
      {1E20, "1E20", "1.00000002004088E20"},
      {1.5E-6, "1.5E-6", "1.50000005305628E-6"},
      {100, "100", "100"},
      {-0.5, "-0.5", "-0.5"},
      {0, "0", "0"},
      {0.00001, "0.00001", "9.99999974737875E-6"},
      {9.9E-6, "9.9E-6", "9.89999989542412E-6"},
      {0.1 + 0.2, "0.3", "0.300000011920929"},
      {999999999999999.0, "999999999999999", "999999986991104"},
      {123456789012345.0, "123456789012345", "123456788103168"},
      {1E15, "1E15", "999999986991104"},
      {-2.5E-300, "-2.5E-300", "-0"},  // as a 32-bit float it is -0, and keeps its sign
      {-0.0, "-0", "-0"},
      // Rounded to nearest the largest double would read back beyond the range: cut off instead.
      {std::numeric_limits<double>::max(), "1.79769313486231E308", "INF"},
      {-std::numeric_limits<double>::max(), "-1.79769313486231E308", "-INF"},
      {1.797693134862315E308, "1.79769313486231E308", "INF"},
      {1.797693134862314E308, "1.79769313486231E308", "INF"},
      {1.79769313486231E308, "1.79769313486231E308", "INF"},
      {1.7976931348623E308, "1.7976931348623E308", "INF"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324", "0"},
      {1E-300, "1E-300", "0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
      {std::numeric_limits<double>::infinity(), "INF", "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
  };
  TestKernel k;
  // Each round makes two different calls, so the answer is chosen by the action header: the
  // response element has to carry the name of the operation called.
  k.setFallback([](const Request& r) {
    const bool profile = r.header("SOAPAction").find("SetVariableCustomProfile") != std::string::npos;
    return Reply::soap(variableResponse(profile ? "SetVariableCustomProfile" : "WriteVariableFloat", ""));
  });
  auto vm = bindTo<IZELVariableManager>(k);
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.as64);
    // Drops the requests of the round before, so that rs[0] and rs[1] below belong to this value.
    k.clearRequests();
    vm->WriteVariableFloat(1, c.value);
    TZELVarProfile profile;
    profile.StepSize = static_cast<float>(c.value);
    vm->SetVariableCustomProfile(1, &profile);
    const auto rs = k.requests();
    ASSERT_EQ(rs.size(), 2u);

    SoapView v64(rs[0].body);
    // Index 1 is the value; the variable's ID comes before it.
    const auto value = children(v64.operationNode()).at(1);
    EXPECT_EQ(xsiType(value), (QName{std::string(kXsd), "double"}));
    EXPECT_EQ(text(value), c.as64);

    SoapView v32(rs[1].body);
    // The profile is a record, so it is sent as an element of its own that the argument refers to.
    // StepSize is therefore looked for there and not under the operation.
    const auto refs = v32.references();
    ASSERT_EQ(refs.size(), 1u);
    const auto step = refs[0].child("StepSize");
    ASSERT_TRUE(step);
    EXPECT_EQ(xsiType(step), (QName{std::string(kXsd), "float"}));
    EXPECT_EQ(text(step), c.as32);
  }
}

TEST(Request, FloatTextsFollowNoLocale) {
  // The decimal point is "." whatever the regional settings say.
  if (zeltest::setCommaLocale() == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // The locale belongs to the whole process. The destructor puts "C" back on every way out, also
  // when an ASSERT below returns early; otherwise later tests would run with a decimal comma.
  struct Restore {
    ~Restore() { std::setlocale(LC_ALL, "C"); }
  } restore;
  // Makes sure that the comma is in force, since without it the test would pass and prove nothing.
  ASSERT_EQ(*std::localeconv()->decimal_point, ',');
  TestKernel k;
  k.setFallback(Reply::soap(variableResponse("WriteVariableFloat", "")));
  auto vm = bindTo<IZELVariableManager>(k);
  // With four digits before the point, a thousands separator taken from the locale would show as
  // well as a comma.
  vm->WriteVariableFloat(1, 1234.5);
  SoapView v(k.requests().at(0).body);
  EXPECT_EQ(text(children(v.operationNode()).at(1)), "1234.5");
}

// Sizes the string so that the body has exactly the wanted number of bytes, then checks the
// length, the header and the content.
TEST(Request, LargeBodyArrivesWholeWithItsLength) {
  TestKernel k;
  k.setFallback(Reply::soap(variableResponse("WriteVariableString", "")));
  auto vm = bindTo<IZELVariableManager>(k);
  vm->WriteVariableString(1, "a");
  // The body less its one-letter value is the size of everything around the value. A value of
  // total - base letters then makes a body of total bytes, which holds because letters take one
  // byte each and need no escaping.
  const std::size_t base = k.requests().at(0).body.size() - 1;
  // Around one and two pieces of 32768 bytes, and well beyond.
  for (const std::size_t total : {std::size_t{32767}, std::size_t{32768}, std::size_t{32769}, std::size_t{65536},
                                  std::size_t{65537}, std::size_t{1'000'003}}) {
    SCOPED_TRACE(total);
    k.clearRequests();
    std::string value(total - base, 'a');
    // Every 97th letter steps through the alphabet: index 0 is "a", 97 is "b", and "a" returns at
    // 2522. As 32768 is no multiple of 97, a piece lost, doubled or swapped would move the marks
    // and the comparison below would fail.
    for (std::size_t i = 0; i < value.size(); i += 97) value[i] = static_cast<char>('a' + (i / 97) % 26);
    vm->WriteVariableString(1, value);
    const Request r = k.requests().at(0);
    EXPECT_EQ(r.body.size(), total);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(total));
    SoapView v(r.body);
    ASSERT_TRUE(v.ok()) << v.error();
    EXPECT_EQ(text(children(v.operationNode()).at(1)), value);
  }
  // The first short call and the six sized ones share one connection, so a large body must leave
  // it usable for the next request.
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

}  // namespace
}  // namespace zeltest
