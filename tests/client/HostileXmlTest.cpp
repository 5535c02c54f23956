// Responses that are not what a kernel sends: each ends the call with a clean error, and the
// proxy's next call on the same connection works.
#include "ClientTestSupport.h"
#include "HostileAnswers.h"

#include "api/UZELVariableManager.h"

namespace zeltest {
namespace {

using namespace std::chrono_literals;

using namespace hostile;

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

// An id that names a number far beyond the count of ids is found by its name, however the ids
// mix: the reader's table by number grows with the ids there are.
TEST(HostileXml, IdsFarBeyondTheirCountAreFound) {
  TestKernel k;
  auto vm = bindTo<IZELVariableManager>(k);
  k.reply(Reply::soap(variableResponse(
      "GetVariable", "<return href=\"#9999999\"/>",
      "<NS2:TZELVariable id=\"9999999\"><VariableID>7</VariableID><VariableValue href=\"#2\"/></NS2:TZELVariable>"
      "<NS2:TZELVarValue id=\"2\"><ValueInteger>5</ValueInteger>"
      "<ValueArray><item href=\"#9999998\"/><item href=\"#3\"/></ValueArray></NS2:TZELVarValue>"
      "<NS2:TZELVarValue id=\"3\"><ValueInteger>3</ValueInteger></NS2:TZELVarValue>"
      "<NS2:TZELVarValue id=\"9999998\"><ValueInteger>8</ValueInteger></NS2:TZELVarValue>")));
  const auto v = vm->GetVariable(7);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->VariableID, 7);
  ASSERT_NE(v->VariableValue, nullptr);
  EXPECT_EQ(v->VariableValue->ValueInteger, 5);
  ASSERT_EQ(v->VariableValue->ValueArray.size(), 2u);
  EXPECT_EQ(v->VariableValue->ValueArray[0]->ValueInteger, 8);
  EXPECT_EQ(v->VariableValue->ValueArray[1]->ValueInteger, 3);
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
