// Interop with a kernel peer built on PHP's own SOAP stack, which shares no code with the
// client: what PHP decodes from our requests (its call log) must be what we meant, and we must
// read what PHP answers (inline records, nil void results, Connection: close, faults).
#include "ExpectError.h"
#include "PeerCheck.h"
#include "PhpPeer.h"
#include "Process.h"

#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "kernel/UZELKernel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

using Json = nlohmann::json;
using zeltest::expectError;

// The tool as a user without a display runs it, with the given variables set.
zeltest::RunOptions headless(std::vector<std::string> setEnv = {}) {
  zeltest::RunOptions o;
  // Without these two variables a tool finds no X11 or Wayland display, even when the tests run on
  // a desktop.
  o.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  o.setEnv = std::move(setEnv);
  return o;
}

constexpr const char* kData = R"({
  "version": 516,
  "kernel_dir": "C:\\ZEL\\",
  "variables": [
    {"id": 12345, "name": "Kitchen", "type": "vtBoolean", "value": false,
     "updated": "2024-01-01T00:00:00.000Z", "changed": "2024-01-02T03:04:05.678Z"},
    {"id": 12346, "name": "Counter", "type": "vtInteger", "value": 0},
    {"id": 12347, "name": "Temperature", "type": "vtFloat", "value": 21.5},
    {"id": 12348, "name": "Greeting", "type": "vtString", "value": "hi"},
    {"id": 12350, "name": "Table", "type": "vtArray",
     "value": [{"index": 0, "type": "vtInteger", "value": 1}, {"index": "k", "type": "vtString", "value": "v"}]}
  ],
  "scripts": [
    {"id": 23456, "name": "Hello", "output": "Hello <world> & ü"},
    {"id": 23457, "name": "Broken", "output": ""}
  ],
  "faults": {"write": [], "execute": [23457]}
})";

// GoogleTest builds a new fixture for each test, so each one gets its own peer with kData as it
// stands here. What one test writes is not there in the next, and the counts and new ids start
// afresh.
class PhpPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const zelinterop::PeerVerdict verdict = zelinterop::peerVerdict();
    // FAIL and GTEST_SKIP both return from SetUp, and GoogleTest then leaves out the test body, so
    // the null proxies are never used.
    if (verdict.action == zelinterop::PeerVerdict::Action::Fail) FAIL() << verdict.message;
    if (verdict.action == zelinterop::PeerVerdict::Action::Skip) GTEST_SKIP() << verdict.message;
    // The port is known only once the peer exists, so the peer comes first, then zel::Host and
    // zel::Port, then the proxies. Those two are global to the process, and each SetUp sets them
    // anew for its own peer.
    peer_ = std::make_unique<zelinterop::PhpPeer>(kData);
    zel::Host = "127.0.0.1";
    zel::Port = peer_->port();
    kernel_ = IZELSimpleKernel::Bind(zel::CreateServiceProxy("IZELSimpleKernel"));
    vars_ = IZELVariableManager::Bind(zel::CreateServiceProxy("IZELVariableManager"));
    scripts_ = IZELScriptManager::Bind(zel::CreateServiceProxy("IZELScriptManager"));
    engine_ = IZELScriptEngine::Bind(zel::CreateServiceProxy("IZELScriptEngine"));
  }

  // The peer's record of every call so far.
  std::vector<Json> calls() const { return peer_->calls(); }
  Json lastCall() const {
    const auto all = calls();
    if (all.empty()) {
      // The ASSERT macros return without a value and so cannot stand in a function that returns
      // Json; ADD_FAILURE records the failure and goes on.
      ADD_FAILURE() << "the peer logged no call";
      return Json::object();
    }
    return all.back();
  }

  // Declared before the proxies, and so destroyed after them.
  std::unique_ptr<zelinterop::PhpPeer> peer_;
  std::shared_ptr<IZELSimpleKernel> kernel_;
  std::shared_ptr<IZELVariableManager> vars_;
  std::shared_ptr<IZELScriptManager> scripts_;
  std::shared_ptr<IZELScriptEngine> engine_;
};

// The log writes a qualified name as {namespace}name, so kXsd + "int" is the int type of XML
// Schema.
const std::string kXsd = "{http://www.w3.org/2001/XMLSchema}";

TEST_F(PhpPeerTest, RecordByReferenceWithAListOfRecordsInside) {
  TZELVarProfile p;
  p.ProfileName = "Switch";
  p.Prefix = "<&>";
  p.MinValue = -10;
  p.MaxValue = 10;
  // 0.25 is exact in binary, so it reads the same as a float and as a double; 0.1f would come back
  // with extra digits.
  p.StepSize = 0.25f;
  p.Digits = 2;
  for (const auto& [value, name] : {std::pair{0, "off"}, std::pair{1, "on ü"}}) {
    auto nv = std::make_unique<TZELNamedValue>();
    nv->Value = value;
    nv->Name_ = name;
    p.NamedValues.push_back(std::move(nv));
  }
  vars_->SetVariableCustomProfile(12345, &p);  // a void answer: return xsi:nil

  const Json call = lastCall();
  EXPECT_EQ(call["operation"], "SetVariableCustomProfile");
  // Comparing the dumped text is stricter than comparing the values: Json's == holds 10 and 10.0
  // equal, while their texts differ. The order of the keys plays no part, since Json sorts them.
  EXPECT_EQ(call["args"].dump(),
            Json::parse(R"({"VariableID":12345,"Profile":{"ProfileName":"Switch","Prefix":"<&>","Suffix":"",
                "MinValue":-10,"MaxValue":10,"StepSize":0.25,"Digits":2,
                "NamedValues":[{"Value":0,"Name":"off"},{"Value":1,"Name":"on ü"}]}})")
                .dump());
  EXPECT_EQ(call["xsi_types"]["VariableID"], kXsd + "unsignedShort");
  // The argument holds only a reference; the record itself is the entry with id 1 in refs.
  EXPECT_EQ(call["hrefs"]["Profile"], "#1");
  const Json refs = call["refs"];
  ASSERT_EQ(refs.size(), 3u);
  // The outer record is numbered first and its list follows in order: the profile is 1, "off" is 2
  // and "on ü" is 3.
  const char* types[] = {"TZELVarProfile", "TZELNamedValue", "TZELNamedValue"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(refs[i]["id"], std::to_string(i + 1));
    EXPECT_EQ(refs[i]["xsi_type"], std::string("{urn:UZELTypes}") + types[i]);
    EXPECT_EQ(refs[i]["element"], std::string("{urn:UZELTypes}") + types[i]);
  }
  EXPECT_EQ(call["namespace"], "urn:UZELTypes-IZELVariableManager");
  // The quotes belong to the header's value and are expected in the log.
  EXPECT_EQ(call["soapaction"], "\"urn:UZELTypes-IZELVariableManager#SetVariableCustomProfile\"");
  EXPECT_EQ(call["content_type"], "text/xml");
}

TEST_F(PhpPeerTest, TypedScalarsArriveAsSent) {
  // Each row names one argument of one call, which is why LogMessage stands twice. The values sit
  // at the edges of their types: both ends of the 32-bit integer, 40000 above the signed 16-bit
  // range, and 65535 as the largest unsignedShort. NaN and -INF are expected as strings, since
  // JSON has no such numbers.
  const struct {
    std::function<void()> call;
    const char* element;
    Json decoded;
    const char* xsdType;
  } cases[] = {
      {[&] { vars_->WriteVariableInteger(12346, -2147483647 - 1); }, "VarValue", -2147483648LL, "int"},
      {[&] { vars_->WriteVariableInteger(12346, 2147483647); }, "VarValue", 2147483647, "int"},
      {[&] { vars_->WriteVariableFloat(12347, 0.1); }, "VarValue", 0.1, "double"},
      {[&] { vars_->WriteVariableFloat(12347, -1.5e-6); }, "VarValue", -1.5e-6, "double"},
      {[&] { vars_->WriteVariableFloat(12347, 1e20); }, "VarValue", 1e20, "double"},
      {[&] { vars_->WriteVariableFloat(12347, std::numeric_limits<double>::quiet_NaN()); }, "VarValue", "NaN",
       "double"},
      {[&] { vars_->WriteVariableFloat(12347, -std::numeric_limits<double>::infinity()); }, "VarValue", "-INF",
       "double"},
      {[&] { vars_->WriteVariableBoolean(12345, true); }, "VarValue", true, "boolean"},
      {[&] { vars_->WriteVariableBoolean(12345, false); }, "VarValue", false, "boolean"},
      {[&] { kernel_->LogMessage(-3, 40000, "s", "m"); }, "LSenderID", 40000, "unsignedShort"},
      {[&] { kernel_->LogMessage(-3, 40000, "s", "m"); }, "LType", -3, "int"},
      {[&] { engine_->ExecuteScript(23456, true); }, "DoWait", true, "boolean"},
      {[&] { scripts_->ScriptExists(65535); }, "ScriptID", 65535, "unsignedShort"},
  };
  for (const auto& c : cases) {
    // A row must make exactly one call, because only the last entry of the log is looked at.
    c.call();
    const Json call = lastCall();
    EXPECT_EQ(call["args"][c.element], c.decoded) << call.dump();
    EXPECT_EQ(call["xsi_types"][c.element], kXsd + c.xsdType) << call.dump();
  }
  // And PHP's answers read back what it kept.
  vars_->WriteVariableInteger(12346, -2147483647 - 1);
  EXPECT_EQ(vars_->ReadVariableInteger(12346), -2147483647 - 1);
  // The fixture starts the peer without exactDoubles, so PHP writes 14 significant digits. 0.1 and
  // 1e20 survive that and can be compared exactly; 1.0 / 3 would not.
  vars_->WriteVariableFloat(12347, 0.1);
  EXPECT_EQ(vars_->ReadVariableFloat(12347), 0.1);
  vars_->WriteVariableFloat(12347, 1e20);
  EXPECT_EQ(vars_->ReadVariableFloat(12347), 1e20);
  vars_->WriteVariableBoolean(12345, true);
  EXPECT_TRUE(vars_->ReadVariableBoolean(12345));
}

TEST_F(PhpPeerTest, EnumerationByItsName) {
  const std::uint16_t id = vars_->CreateVariable(vtInteger);
  const Json call = lastCall();
  EXPECT_EQ(call["args"]["VarType"], "vtInteger");
  EXPECT_EQ(call["xsi_types"]["VarType"], "{urn:UZELTypes}TZELVarType");
  // The peer gives the first variable created on this data the id 10000, which is none of those in
  // kData.
  EXPECT_EQ(id, 10000);
  EXPECT_EQ(vars_->GetVariable(id)->VariableValue->ValueType, vtInteger);  // an enumeration read back
}

// No operation of the peer's services takes a date-time directly; a variant holding one, deep
// inside an in-out record, travels to ExecuteScriptEx (which the peer decodes, logs and then
// refuses as not implemented).
TEST_F(PhpPeerTest, DateTimeInsideNestedRecords) {
  auto info = std::make_unique<TZELExecuteInfo>();
  info->RequestMethod = rmPOST;
  info->ScriptHeaders = {"X-A: 1", "X-B: <2>"};
  auto var = std::make_unique<TZELPHPVariable>();
  var->VariableName = "WHEN";
  var->VariableValue = std::make_unique<TZELVarValue>();
  var->VariableValue->ValueType = vtVariant;
  const zel::DateTime when = zel::DateTime::fromLocal(2024, 5, 6, 7, 8, 9, 10);
  var->VariableValue->ValueVariant = when;
  info->ServerVariables.push_back(std::move(var));

  // The refusal is the expected result here; the request can still be examined, because the peer
  // has logged it by then.
  const zel::FaultError f = expectError<zel::FaultError>([&] { engine_->ExecuteScriptEx(23456, "zel", true, info); });
  EXPECT_EQ(f.faultCode(), "SOAP-ENV:Client");
  EXPECT_EQ(f.what(), std::string("operation 'ExecuteScriptEx' is not implemented by this kernel peer"));

  const Json call = lastCall();
  const Json& decoded = call["args"]["ExecuteInfo"];
  EXPECT_EQ(decoded["RequestMethod"], "rmPOST");
  EXPECT_EQ(decoded["ScriptHeaders"], Json::array({"X-A: 1", "X-B: <2>"}));
  ASSERT_EQ(decoded["ServerVariables"].size(), 1u);
  EXPECT_EQ(decoded["ServerVariables"][0]["VariableName"], "WHEN");
  // The log must hold the very text of the DateTime, whatever the time zone of the machine.
  EXPECT_EQ(decoded["ServerVariables"][0]["VariableValue"]["ValueVariant"], when.text());
  // The first 23 characters are the date (10), the T and the time to the millisecond (12). The 10
  // milliseconds have to be padded to .010, since .10 would mean 100.
  EXPECT_EQ(when.text().substr(0, 23), "2024-05-06T07:08:09.010");
  EXPECT_EQ(call["hrefs"]["ExecuteInfo"], "#1");
  // Three records are numbered from the outside in: the info, its one server variable and that
  // variable's value. The list of header strings adds no entry.
  ASSERT_EQ(call["refs"].size(), 3u);
  EXPECT_EQ(call["refs"][2]["xsi_type"], "{urn:UZELTypes}TZELVarValue");
}

TEST_F(PhpPeerTest, TextWithMarkupAndNonAsciiCharacters) {
  // Markup characters, both kinds of quote, the ]]> that XML forbids unescaped in text, characters
  // of two, three and four bytes in UTF-8, and a tab and a newline that must not be folded into
  // spaces.
  const std::string text = "a<b&c>d \"q\" 'a' ]]> äöü € 😀\ttab\nline";
  vars_->WriteVariableString(12348, text);
  const Json call = lastCall();
  // What PHP decoded is checked before the value is read back, since a mistake made alike in
  // writing and in reading would cancel out in the round trip.
  EXPECT_EQ(call["args"]["VarValue"], text);
  EXPECT_EQ(call["xsi_types"]["VarValue"], kXsd + "string");
  EXPECT_EQ(vars_->ReadVariableString(12348), text);
  EXPECT_EQ(vars_->GetVariableID("Greeting"), 12348);
  EXPECT_EQ(engine_->ExecuteScript(23456, true), "Hello <world> & ü");
}

TEST_F(PhpPeerTest, ReadsInlineRecordsAndLists) {
  const auto kitchen = vars_->GetVariable(12345);
  ASSERT_NE(kitchen, nullptr);
  EXPECT_EQ(kitchen->VariableID, 12345);
  // A record that the variable does not have is read as a null pointer, not as an empty profile.
  EXPECT_EQ(kitchen->VariableProfile, nullptr);
  // Both times may be absent, so they are asserted before the lines below dereference them.
  ASSERT_TRUE(kitchen->VariableUpdated && kitchen->VariableChanged);
  EXPECT_EQ(kitchen->VariableUpdated->text(), "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(kitchen->VariableChanged->text(), "2024-01-02T03:04:05.678Z");
  // The text is kept as received, and the fields are parsed from it as well: .678 gives 678.
  EXPECT_EQ(kitchen->VariableChanged->millisecond(), 678);
  ASSERT_NE(kitchen->VariableValue, nullptr);
  EXPECT_EQ(kitchen->VariableValue->ValueType, vtBoolean);
  EXPECT_FALSE(kitchen->VariableIsBinary);

  const auto table = vars_->GetVariable(12350);
  // A reference into the record that table owns, so table has to stay alive while items is in use.
  const TZELVarValues& items = table->VariableValue->ValueArray;
  ASSERT_EQ(items.size(), 2u);
  ASSERT_NE(items[0]->ValueIndex, nullptr);
  // The JSON type of the index decides its kind: 0 arrives as an integer index, "k" as a string
  // index.
  EXPECT_EQ(items[0]->ValueIndex->IndexType, itInt);
  EXPECT_EQ(items[0]->ValueInteger, 1);
  EXPECT_EQ(items[1]->ValueIndex->IndexType, itStr);
  EXPECT_EQ(items[1]->ValueIndex->IndexStr, "k");
  EXPECT_EQ(items[1]->ValueString, "v");

  // The comparison includes the order. The ids ascend in kData, so file order and ascending order
  // are the same here.
  EXPECT_EQ(vars_->GetVariableList(), (TVariableIDs{12345, 12346, 12347, 12348, 12350}));
  EXPECT_EQ(scripts_->GetScriptList(), (TScriptIDs{23456, 23457}));
  EXPECT_EQ(kernel_->GetKernelVersion(), 516);
  EXPECT_EQ(kernel_->GetKernelDir(), "C:\\ZEL\\");
  // The time itself depends on the run, so only its presence is checked.
  EXPECT_TRUE(kernel_->GetKernelTicktime().has_value());
}

// The peer closes the connection after every answer; each proxy goes on regardless.
TEST_F(PhpPeerTest, SeveralCallsThroughOneProxyDespiteConnectionClose) {
  for (int i = 0; i < 5; ++i) {
    vars_->CheckVariable(12345);  // void: return xsi:nil
    // The value changes with every round, so an answer left over from an earlier round would not
    // match.
    vars_->WriteVariableInteger(12346, i);
    EXPECT_EQ(vars_->ReadVariableInteger(12346), i);
    EXPECT_TRUE(vars_->VariableExists(12345));
  }
  EXPECT_FALSE(vars_->VariableExists(1));
  // Five rounds of four calls and the one just above make 21: no call was lost, and none was sent
  // twice on a new connection.
  EXPECT_EQ(calls().size(), 21u);
}

TEST_F(PhpPeerTest, FaultsWithTheirCodes) {
  // The codes tell two cases apart: Server when the peer knows the operation but cannot carry it
  // out, Client when it does not offer the operation at all.
  const struct {
    std::function<void()> call;
    const char* code;
    const char* message;
  } cases[] = {
      {[&] { vars_->ReadVariableInteger(12345); }, "SOAP-ENV:Server",
       "variable #12345 is of type vtBoolean, not vtInteger"},
      {[&] { vars_->GetVariableID("Nobody"); }, "SOAP-ENV:Server", "variable 'Nobody' not found"},
      {[&] { vars_->GetVariable(1); }, "SOAP-ENV:Server", "variable #1 does not exist"},
      {[&] { engine_->ExecuteScript(23457, true); }, "SOAP-ENV:Server", "script #23457 failed"},
      {[&] { scripts_->GetScriptID("Nobody"); }, "SOAP-ENV:Server", "script 'Nobody' not found"},
      {[&] { vars_->GetVariables({12345}); }, "SOAP-ENV:Client",
       "operation 'GetVariables' is not implemented by this kernel peer"},
  };
  for (const auto& c : cases) {
    const zel::FaultError f = expectError<zel::FaultError>(c.call);
    EXPECT_EQ(f.faultCode(), c.code);
    EXPECT_EQ(f.what(), std::string(c.message));
    // These faults carry no detail element, which reads as an empty text.
    EXPECT_TRUE(f.detail().empty());
  }
  EXPECT_EQ(vars_->ReadVariableString(12348), "hi");  // the proxy goes on after faults
}

TEST_F(PhpPeerTest, ZelcallAgainstThePeer) {
  // The tool is a process of its own and does not see zel::Port, so the port goes on its command
  // line.
  const std::string port = std::to_string(zel::Port);
  const auto ok = zeltest::run({ZELCALL, "-P", port, "IZELVariableManager", "GetVariable", "VariableID=12345"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  const Json out = Json::parse(ok.out);
  EXPECT_EQ(out["result"]["VariableUpdated"], "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(out["result"]["VariableValue"]["ValueType"], "vtBoolean");
  const auto fault =
      zeltest::run({ZELCALL, "-P", port, "IZELScriptEngine", "ExecuteScript", "ScriptID=23457", "DoWait=false"});
  // A fault makes the exit code 1, and its text goes to the error output. The peer refuses this
  // script even with DoWait=false.
  EXPECT_EQ(fault.exitCode, 1);
  EXPECT_NE(fault.err.find("faultstring: script #23457 failed"), std::string::npos) << fault.err;
}

// The tool's typical run against the peer: probe, a -SET of each writable type by name, a -RUN,
// one refused write, one refused script; headless, so the debug window is the text report.
TEST_F(PhpPeerTest, TheToolsTypicalRunAgainstThePeer) {
  const std::string port = std::to_string(zel::Port);
  // The UTF-8 locale is there for the Greeting value and the output of Hello, which hold
  // characters beyond ASCII. Table is an array, so its write is the one refused.
  const auto r =
      zeltest::run({ZELCOMMAND, "-P",    port, "-D",          "-S",    "Kitchen", "1",        "-S",
                    "Counter",  "$2A",   "-S", "Temperature", "19.25", "-S",      "Greeting", "Gr\xC3\xBC\xC3\x9F Gott",
                    "-S",       "Table", "x",  "-R",          "Hello"},
                   headless({"LC_ALL=C.UTF-8"}));
  // The refused write shows only in its row of the report; the run goes on to the script and still
  // ends with 0.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The whole output is compared, so an extra line or a changed order fails. The version 516 from
  // kData is 2 * 256 + 4 and is shown as 2.04.
  EXPECT_EQ(r.out, "ZELCommand - Debug\nHost: 127.0.0.1\nPort: " + port +
                       "\nState: Good\nZEL Kernel: 2.04\nAction\tParameter\tID\tFound\tMessage\n"
                       "Set\tKitchen\t12345\tOkay\t\n"
                       "Set\tCounter\t12346\tOkay\t\n"
                       "Set\tTemperature\t12347\tOkay\t\n"
                       "Set\tGreeting\t12348\tOkay\t\n"
                       "Set\tTable\t12350\tFail\tUnknown variable type.\n"
                       "Run\tHello\t23456\tOkay\tHello <world> & \xC3\xBC\n");

  // What PHP decoded from the writes.
  std::map<std::string, Json> written;
  // The map keeps the last value for each operation, which is enough as the run writes each type
  // once.
  for (const Json& call : calls())
    if (call["operation"].get<std::string>().starts_with("WriteVariable"))
      written[call["operation"].get<std::string>()] = call["args"]["VarValue"];
  // An operation that was never called gives a null Json here, which fails the comparison instead
  // of throwing.
  EXPECT_EQ(written["WriteVariableBoolean"], true);
  // $2A is hexadecimal: 2 * 16 + 10 = 42.
  EXPECT_EQ(written["WriteVariableInteger"], 42);
  EXPECT_EQ(written["WriteVariableFloat"], 19.25);
  EXPECT_EQ(written["WriteVariableString"], "Gr\xC3\xBC\xC3\x9F Gott");

  // A script the kernel fails while running ends the run through the last-resort report.
  const auto failed = zeltest::run({ZELCOMMAND, "-P", port, "-D", "-R", "Broken"}, headless());
  // Unlike the refused write above, a failing script ends the run: the exit code is 1, and the
  // debug report is not printed although -D was given.
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.err.starts_with("FaultError: ")) << failed.err;
  EXPECT_EQ(failed.out, "");
}

}  // namespace
