// The kernel simulator as a separate process, driven through the library's own typed
// interfaces and, for HTTP behaviour, raw sockets.
#include "CallLog.h"
#include "Environment.h"
#include "ExpectError.h"
#include "FileAccess.h"
#include "FreePort.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"

#include "api/Registry.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "kernel/UZELKernel.h"
#include "tools/common/JsonValues.h"

#include "zel/Version.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

#include <functional>
#include <set>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using zeltest::expectError;
using zeltools::Simulator;

// The data set every KernelSimTest case starts from; the tests quote its IDs, values and times
// literally, so changing one here changes expectations below. Variables use 12345 to 12351 and
// scripts 23456 to 23458. Variable 12351 and script 23457 are ordinary entries that "faults" makes
// fail on write and on execute. The "parent" of Counter (9) and of Broken (4) names a category,
// which the lookups by name and parent need.
constexpr const char* kData = R"({
  "version": 1234, "kernel_dir": "/opt/zel/", "runlevel": 3, "licensee": "Test Home",
  "live_update_version": "5.1",
  "categories": [{"id": 4, "name": "Broken things"}, {"id": 9, "name": "Ground floor"}],
  "variables": [
    {"id": 12345, "name": "Kitchen", "type": "vtBoolean", "value": true,
     "updated": "2024-01-01T00:00:00.000Z", "changed": "2023-12-31T23:00:00.000Z"},
    {"id": 12346, "name": "Counter", "type": "vtInteger", "value": -7, "parent": 9},
    {"id": 12347, "name": "Temperature", "type": "vtFloat", "value": 21.5,
     "profile": {"ProfileName": "~Temp", "Suffix": " °C", "StepSize": 0.5,
                 "NamedValues": [{"Value": 0, "Name": "cold"}]}},
    {"id": 12348, "name": "Greeting", "type": "vtString", "value": "hi"},
    {"id": 12349, "name": "Anything", "type": "vtVariant", "value": {"type": "xsd:short", "value": 7}},
    {"id": 12350, "name": "Table", "type": "vtArray",
     "value": [{"index": 0, "type": "vtInteger", "value": 1},
               {"index": "k", "type": "vtArray", "value": [{"type": "vtString", "value": "deep"}]}]},
    {"id": 12351, "name": "Locked", "type": "vtInteger", "value": 3}
  ],
  "scripts": [
    {"id": 23456, "name": "Hello", "output": "Hello world", "file": "Hello.php"},
    {"id": 23457, "name": "Broken", "output": "", "parent": 4},
    {"id": 23458, "name": "Quiet", "output": ""}
  ],
  "faults": {"write": [12351], "execute": [23457]}
})";

// Turns a service name into a typed interface over a new proxy. Nothing ties the name to I, so the
// caller must pass the matching pair. Callers set zel::Host and zel::Port first.
template <class I>
std::shared_ptr<I> bind(const char* name) {
  return I::Bind(zel::CreateServiceProxy(name));
}

// GoogleTest builds a new fixture object for each test, so each one gets its own directory,
// simulator process and log. What one test writes, creates or deletes is never seen by the next,
// and IDs such as 10000 are free again.
class KernelSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // data.json is written while the argument list is being built, so it is on disk before the
    // simulator starts. The log goes into the same directory, where logLines() finds it.
    sim_ = std::make_unique<Simulator>(std::vector<std::string>{"--log", (dir_.path() / "calls.jsonl").string(),
                                                                dir_.write("data.json", kData).string()});
    // Host and Port are globals of the client library, shared by the whole test program. The port
    // is known only once the simulator is up, so these lines must come after its construction and
    // before the proxies are made.
    zel::Host = "127.0.0.1";
    zel::Port = sim_->port();
    kernel_ = bind<IZELSimpleKernel>("IZELSimpleKernel");
    vars_ = bind<IZELVariableManager>("IZELVariableManager");
    scripts_ = bind<IZELScriptManager>("IZELScriptManager");
    engine_ = bind<IZELScriptEngine>("IZELScriptEngine");
  }

  // Reads the log file afresh on each call, so the result is a snapshot: take it after the calls
  // that are to be found in it.
  std::vector<zel::Json> logLines() const { return zeltools::readCallLog(dir_.path() / "calls.jsonl"); }

  // Members are destroyed in reverse order of declaration: first the proxies, then the simulator,
  // and the directory last. Declaring dir_ after sim_ would remove the directory while the process
  // still has its log there.
  zeltest::TempDir dir_;
  std::unique_ptr<Simulator> sim_;
  std::shared_ptr<IZELSimpleKernel> kernel_;
  std::shared_ptr<IZELVariableManager> vars_;
  std::shared_ptr<IZELScriptManager> scripts_;
  std::shared_ptr<IZELScriptEngine> engine_;
};

TEST_F(KernelSimTest, IdentityFromTheDataFile) {
  EXPECT_EQ(kernel_->GetKernelVersion(), 1234);
  EXPECT_EQ(kernel_->GetKernelDir(), "/opt/zel/");
  EXPECT_EQ(kernel_->GetKernelRunlevel(), 3);
  EXPECT_EQ(kernel_->GetLicensee(), "Test Home");
  EXPECT_EQ(kernel_->GetLiveUpdateVersion(), "5.1");
  // The tick time depends on when the test runs, so only a lower bound on the year is checked. It
  // is optional, hence the ASSERT before it is dereferenced.
  const auto tick = kernel_->GetKernelTicktime();
  ASSERT_TRUE(tick.has_value());
  EXPECT_GE(tick->year(), 2024);
  kernel_->LogMessage(1, 40000, "test", "<&> ü");
  const auto lines = logLines();
  ASSERT_FALSE(lines.empty());
  // The getters above are logged too, so the message is the last line, not the first. Comparing
  // the dumped text pins the order of the arguments as well as their values, and shows that markup
  // characters and ü survive the trip through XML and JSON.
  EXPECT_EQ(lines.back()["args"].dump(), R"({"LType":1,"LSenderID":40000,"LSender":"test","LMessage":"<&> ü"})");
}

TEST_F(KernelSimTest, ReadsEachTypeAndRefusesOtherTypes) {
  EXPECT_TRUE(vars_->ReadVariableBoolean(12345));
  EXPECT_EQ(vars_->ReadVariableInteger(12346), -7);
  EXPECT_EQ(vars_->ReadVariableFloat(12347), 21.5);
  EXPECT_EQ(vars_->ReadVariableString(12348), "hi");
  // The message gives the stored type first and the requested one second. A value that could be
  // converted makes no difference: 12349 holds the number 7, yet as a vtVariant it is refused to a
  // typed read.
  EXPECT_EQ(expectError<zel::FaultError>([&] { vars_->ReadVariableString(12345); }).what(),
            std::string("variable #12345 is of type vtBoolean, not vtString"));
  EXPECT_EQ(expectError<zel::FaultError>([&] { vars_->ReadVariableBoolean(12349); }).what(),
            std::string("variable #12349 is of type vtVariant, not vtBoolean"));
  // The error is kept in a variable because both its text and its fault code matter: an unknown ID
  // is a Server fault, whereas the malformed Base64 parameter in a later test is a Client fault.
  const zel::FaultError unknown = expectError<zel::FaultError>([&] { vars_->ReadVariableInteger(1); });
  EXPECT_EQ(unknown.what(), std::string("variable #1 does not exist"));
  EXPECT_EQ(unknown.faultCode(), "SOAP-ENV:Server");
}

// Every write operation against a variable of every type: only the matching one is taken.
TEST_F(KernelSimTest, WritesCheckTheVariableType) {
  struct Target {
    std::uint16_t id;
    const char* type;
  };
  // One variable of each type. The second vtInteger, 12351, is left out because its writes are set
  // to fail whatever their type; it is tried on its own after the loop.
  const Target targets[] = {{12345, "vtBoolean"}, {12346, "vtInteger"}, {12347, "vtFloat"},
                            {12348, "vtString"},  {12349, "vtVariant"}, {12350, "vtArray"}};
  // Pairs a write with the read that proves it arrived. Both take the ID as a parameter, so the
  // same entry can be aimed at each target, including those that must refuse it.
  struct Write {
    const char* type;
    std::function<void(std::uint16_t)> write;
    std::function<void(std::uint16_t)> check;
  };
  // The values are chosen to be hard to carry. -2147483647 - 1 is the smallest int, spelled so
  // because 2147483648 does not fit an int literal. 0.1 has no exact binary form, so EXPECT_EQ
  // demands a lossless round trip. The string has outer spaces, markup, a line break and a
  // non-ASCII character.
  const Write writes[] = {
      {"vtBoolean", [&](std::uint16_t id) { vars_->WriteVariableBoolean(id, false); },
       [&](std::uint16_t id) { EXPECT_FALSE(vars_->ReadVariableBoolean(id)); }},
      {"vtInteger", [&](std::uint16_t id) { vars_->WriteVariableInteger(id, -2147483647 - 1); },
       [&](std::uint16_t id) { EXPECT_EQ(vars_->ReadVariableInteger(id), -2147483647 - 1); }},
      {"vtFloat", [&](std::uint16_t id) { vars_->WriteVariableFloat(id, 0.1); },
       [&](std::uint16_t id) { EXPECT_EQ(vars_->ReadVariableFloat(id), 0.1); }},
      {"vtString", [&](std::uint16_t id) { vars_->WriteVariableString(id, " <&>\n€ "); },
       [&](std::uint16_t id) { EXPECT_EQ(vars_->ReadVariableString(id), " <&>\n€ "); }},
  };
  // Four writes against six targets make 24 pairs: 4 match and are read back, 20 must be refused.
  // vtVariant and vtArray have no write of their own here, so they only ever appear as refusals.
  for (const Target& t : targets)
    for (const Write& w : writes) {
      SCOPED_TRACE(std::string(w.type) + " to " + t.type);
      if (std::string(t.type) == w.type) {
        w.write(t.id);
        w.check(t.id);
      } else {
        EXPECT_EQ(expectError<zel::FaultError>([&] { w.write(t.id); }).what(),
                  "variable #" + std::to_string(t.id) + " is of type " + t.type + ", not " + w.type);
      }
    }
  // The type matches here, so the refusal comes from the "write" list under "faults" in kData and
  // not from the type check. The read that follows shows that the refused write left the old value
  // 3 in place.
  EXPECT_EQ(expectError<zel::FaultError>([&] { vars_->WriteVariableInteger(12351, 4); }).what(),
            std::string("write to variable #12351 refused"));
  EXPECT_EQ(vars_->ReadVariableInteger(12351), 3);
}

TEST_F(KernelSimTest, NamesExistenceAndLists) {
  EXPECT_EQ(vars_->GetVariableID("Counter"), 12346);
  // Names are matched by case: "Counter" is found, "counter" is not.
  EXPECT_EQ(expectError<zel::FaultError>([&] { vars_->GetVariableID("counter"); }).what(),
            std::string("variable 'counter' not found"));
  EXPECT_EQ(vars_->GetVariableIDByName("Counter", 9), 12346);
  // The parent must be the variable's own one. Counter sits under 9, so asking under 0 fails
  // although the name exists.
  EXPECT_THROW(vars_->GetVariableIDByName("Counter", 0), zel::FaultError);
  EXPECT_TRUE(vars_->VariableExists(12350));
  EXPECT_FALSE(vars_->VariableExists(23456));  // a script's ID is no variable
  // CheckVariable reports through an exception, so simply returning is the success case.
  vars_->CheckVariable(12350);
  EXPECT_THROW(vars_->CheckVariable(1), zel::FaultError);
  EXPECT_EQ(vars_->GetVariableList(), (TVariableIDs{12345, 12346, 12347, 12348, 12349, 12350, 12351}));
  // The answer follows the order of the request, not that of the IDs: 12348 comes back first,
  // 12345 second.
  const TZELVariables two = vars_->GetVariables({12348, 12345});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->VariableID, 12348);
  EXPECT_EQ(two[1]->VariableValue->ValueType, vtBoolean);
  EXPECT_TRUE(vars_->GetVariables({}).empty());
  // One unknown ID fails the whole request; the record of 12345 is not returned on its own.
  EXPECT_THROW(vars_->GetVariables({12345, 2}), zel::FaultError);
}

TEST_F(KernelSimTest, GetVariableGivesTheWholeRecord) {
  const auto kitchen = vars_->GetVariable(12345);
  ASSERT_NE(kitchen, nullptr);
  EXPECT_EQ(kitchen->VariableID, 12345);
  // A variable without a "profile" in the data comes back with a null pointer, not with an empty
  // profile. Code that reads VariableProfile has to test it first, as is done for 12347 below.
  EXPECT_EQ(kitchen->VariableProfile, nullptr);
  ASSERT_TRUE(kitchen->VariableUpdated && kitchen->VariableChanged);
  EXPECT_EQ(kitchen->VariableUpdated->text(), "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(kitchen->VariableChanged->text(), "2023-12-31T23:00:00.000Z");
  ASSERT_NE(kitchen->VariableValue, nullptr);
  // Only elements of an array carry an index; the value at the top of a variable has none.
  EXPECT_EQ(kitchen->VariableValue->ValueIndex, nullptr);
  EXPECT_TRUE(kitchen->VariableValue->ValueBoolean);

  const auto temp = vars_->GetVariable(12347);
  ASSERT_NE(temp->VariableProfile, nullptr);
  EXPECT_EQ(temp->VariableProfile->Suffix, " °C");
  EXPECT_EQ(temp->VariableProfile->StepSize, 0.5f);
  ASSERT_EQ(temp->VariableProfile->NamedValues.size(), 1u);
  EXPECT_EQ(temp->VariableProfile->NamedValues[0]->Name_, "cold");

  const auto any = vars_->GetVariable(12349);
  EXPECT_EQ(any->VariableValue->ValueVariant, zel::Variant(std::int32_t{7}));  // xsd:short reads as int

  const auto table = vars_->GetVariable(12350);
  // Elements keep the kind of index the data gives them: the number 0 becomes itInt, the string
  // "k" becomes itStr. The reference points into the record owned by table, so table must outlive
  // it.
  const TZELVarValues& items = table->VariableValue->ValueArray;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->ValueIndex->IndexType, itInt);
  EXPECT_EQ(items[0]->ValueInteger, 1);
  EXPECT_EQ(items[1]->ValueIndex->IndexType, itStr);
  EXPECT_EQ(items[1]->ValueIndex->IndexStr, "k");
  ASSERT_EQ(items[1]->ValueArray.size(), 1u);
  EXPECT_EQ(items[1]->ValueArray[0]->ValueString, "deep");
  // The inner element has no "index" in kData, so it is given its position, 0, as an integer
  // index.
  EXPECT_EQ(items[1]->ValueArray[0]->ValueIndex->IndexInt, 0);
}

TEST_F(KernelSimTest, WritesStampTheTimes) {
  vars_->WriteVariableBoolean(12345, true);  // the same value: updated, not changed
  auto v = vars_->GetVariable(12345);
  // Any accepted write moves the update time, so it can no longer be the fixed one from kData. The
  // change time still is, because true was written over true.
  EXPECT_NE(v->VariableUpdated->text(), "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(v->VariableChanged->text(), "2023-12-31T23:00:00.000Z");
  vars_->WriteVariableBoolean(12345, false);
  v = vars_->GetVariable(12345);
  // A write that alters the value sets both times to the same instant. The comparison with the old
  // change time is needed too, since equality alone would not show that the change time had moved.
  EXPECT_EQ(v->VariableChanged->text(), v->VariableUpdated->text());
  EXPECT_NE(v->VariableChanged->text(), "2023-12-31T23:00:00.000Z");
}

TEST_F(KernelSimTest, CreatesAndDeletesVariables) {
  // Without a requested ID, a new variable gets the lowest free one from 10000 upward, and it
  // starts with the zero value of its type.
  const std::uint16_t id = vars_->CreateVariable(vtFloat);
  EXPECT_EQ(id, 10000);
  EXPECT_EQ(vars_->GetVariable(id)->VariableValue->ValueType, vtFloat);
  EXPECT_EQ(vars_->ReadVariableFloat(id), 0.0);
  EXPECT_EQ(vars_->CreateVariable(vtString), 10001);
  // CreateVariableEx takes the ID from the caller, and it may lie below 10000.
  EXPECT_EQ(vars_->CreateVariableEx(vtArray, 500), 500);
  EXPECT_EQ(vars_->GetVariable(500)->VariableValue->ValueType, vtArray);
  // 23456 belongs to a script. Variables and scripts share one range of IDs, so it cannot be given
  // to a variable either.
  EXPECT_EQ(expectError<zel::FaultError>([&] { vars_->CreateVariableEx(vtInteger, 23456); }).what(),
            std::string("ID 23456 is in use"));
  vars_->DeleteVariable(10000);
  EXPECT_FALSE(vars_->VariableExists(10000));
  EXPECT_THROW(vars_->DeleteVariable(10000), zel::FaultError);
  EXPECT_EQ(vars_->CreateVariable(vtBoolean), 10000);  // the lowest free ID again
}

TEST_F(KernelSimTest, KeepsACustomProfile) {
  TZELVarProfile p;
  p.ProfileName = "Switch";
  p.MinValue = -1;
  p.StepSize = 0.1f;
  // std::pair's deduction turns both literals into const char*, so the two pairs have one type and
  // can form an initializer list; as arrays, "off" and "on" would differ in length. Each named
  // value is a separate heap object that the profile owns after the move.
  for (const auto& [value, name] : {std::pair{0, "off"}, std::pair{1, "on"}}) {
    auto nv = std::make_unique<TZELNamedValue>();
    nv->Value = value;
    nv->Name_ = name;
    p.NamedValues.push_back(std::move(nv));
  }
  // The profile is passed by address and p stays the caller's. Setting the profile and switching
  // it on are separate operations, and both are done before the variable is read back.
  vars_->SetVariableCustomProfile(12345, &p);
  vars_->SetVariableUseCustomProfile(12345, true);
  const auto v = vars_->GetVariable(12345);
  ASSERT_NE(v->VariableProfile, nullptr);
  EXPECT_EQ(v->VariableProfile->ProfileName, "Switch");
  EXPECT_EQ(v->VariableProfile->MinValue, -1);
  // The f suffix matters: 0.1f and the double 0.1 are different numbers, and EXPECT_EQ compares
  // exactly.
  EXPECT_EQ(v->VariableProfile->StepSize, 0.1f);
  ASSERT_EQ(v->VariableProfile->NamedValues.size(), 2u);
  EXPECT_EQ(v->VariableProfile->NamedValues[1]->Name_, "on");
  // A null profile takes the custom one away, and the variable then reports no profile at all,
  // although its use was switched on above.
  vars_->SetVariableCustomProfile(12345, nullptr);
  EXPECT_EQ(vars_->GetVariable(12345)->VariableProfile, nullptr);
}

TEST_F(KernelSimTest, Base64Strings) {
  // "AP8" could pass for Base64 without its padding. The false flag says it is plain text, so
  // these three characters themselves are stored.
  vars_->WriteVariableStringEx(12348, "AP8", false);
  bool encoded = true;
  // The flag works both ways: going in it asks for Base64, coming out it tells what was returned.
  // The characters A, P, 8 are the bytes 41 50 38 in hex, which encode to "QVA4".
  EXPECT_EQ(vars_->ReadVariableStringEx(12348, encoded), "QVA4");  // asked for Base64
  EXPECT_TRUE(encoded);
  encoded = false;
  EXPECT_EQ(vars_->ReadVariableStringEx(12348, encoded), "AP8");
  EXPECT_FALSE(encoded);

  // Binary content stays Base64 whatever the reader asks for, and marks the variable.
  vars_->WriteVariableStringEx(12348, " AP8= ", true);
  // "AP8=" decodes to the two bytes 00 and FF, which are not text. That is why the variable is
  // marked as binary, and why even the plain read below gives the Base64 form. The spaces around
  // the written string are gone from what is read back.
  EXPECT_TRUE(vars_->GetVariable(12348)->VariableIsBinary);
  EXPECT_EQ(vars_->ReadVariableString(12348), "AP8=");
  encoded = false;
  EXPECT_EQ(vars_->ReadVariableStringEx(12348, encoded), "AP8=");
  EXPECT_TRUE(encoded);

  // An ordinary write replaces the binary content and clears the mark with it.
  vars_->WriteVariableString(12348, "plain");
  EXPECT_FALSE(vars_->GetVariable(12348)->VariableIsBinary);
  // "*" is outside the Base64 alphabet. The fault blames the caller (Client) and names the
  // parameter, and the read at the end shows that "plain" is still stored.
  const zel::FaultError bad = expectError<zel::FaultError>([&] { vars_->WriteVariableStringEx(12348, "*", true); });
  EXPECT_EQ(bad.faultCode(), "SOAP-ENV:Client");
  EXPECT_EQ(bad.what(), std::string("parameter 'VarValue' is not Base64"));
  EXPECT_EQ(vars_->ReadVariableString(12348), "plain");
}

TEST_F(KernelSimTest, ScriptsRunWithTheirOutput) {
  EXPECT_EQ(scripts_->GetScriptID("Hello"), 23456);
  EXPECT_THROW(scripts_->GetScriptID("hello"), zel::FaultError);
  EXPECT_EQ(scripts_->GetScriptIDByName("Broken", 4), 23457);
  EXPECT_EQ(scripts_->GetScriptIDByFile("Hello.php"), 23456);
  EXPECT_TRUE(scripts_->ScriptExists(23458));
  EXPECT_FALSE(scripts_->ScriptExists(12345));
  EXPECT_EQ(scripts_->GetScriptList(), (TScriptIDs{23456, 23457, 23458}));

  // LastExecute stays empty until the script has run once; loading it from the data file does not
  // count.
  EXPECT_FALSE(scripts_->GetScript(23456)->LastExecute.has_value());
  EXPECT_EQ(engine_->ExecuteScript(23456, true), "Hello world");
  EXPECT_TRUE(scripts_->GetScript(23456)->LastExecute.has_value());
  EXPECT_EQ(engine_->ExecuteScript(23458, true), "");
  // The first fault is the one set up in kData for an existing script, the second is for an ID
  // that belongs to a variable. The texts differ, so a caller can tell a failed script from a
  // missing one.
  EXPECT_EQ(expectError<zel::FaultError>([&] { engine_->ExecuteScript(23457, true); }).what(),
            std::string("script #23457 failed"));
  EXPECT_EQ(expectError<zel::FaultError>([&] { engine_->ExecuteScript(12345, true); }).what(),
            std::string("script #12345 does not exist"));
  // No PHP is interpreted. A file returns the "output" of the script whose "file" it is, and
  // ExecuteText returns the text it was given, unchanged.
  EXPECT_EQ(engine_->ExecuteFile("Hello.php", true), "Hello world");
  EXPECT_EQ(engine_->ExecuteText("echo <&>;", true), "echo <&>;");

  // The record is sent with the call and replaced by the one in the answer. ScriptResult is filled
  // in while QueryString comes back as it was sent.
  std::unique_ptr<TZELExecuteInfo> info = std::make_unique<TZELExecuteInfo>();
  info->QueryString = "a=1";
  engine_->ExecuteScriptEx(23456, "test", true, info);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ScriptResult, "Hello world");
  EXPECT_EQ(info->QueryString, "a=1");
  // A null record is allowed on the way in; the call still leaves one behind with the result in
  // it.
  std::unique_ptr<TZELExecuteInfo> none;
  engine_->ExecuteTextEx("t", "test", true, none);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->ScriptResult, "t");

  // Scripts are finished when their call returns, so no script thread is left to list even after
  // the runs above.
  EXPECT_FALSE(engine_->ScriptThreadExists(1));
  EXPECT_TRUE(engine_->GetScriptThreadList().empty());
}

TEST_F(KernelSimTest, CreatesScriptsInTheSharedIdSpace) {
  // The variable takes 10000, so the next free ID, 10001, goes to the script: one sequence serves
  // both kinds.
  EXPECT_EQ(vars_->CreateVariable(vtInteger), 10000);
  const std::uint16_t id = scripts_->CreateScript(stMacroScript);
  EXPECT_EQ(id, 10001);
  scripts_->SetScriptFile(id, "m.mac");
  const auto s = scripts_->GetScript(id);
  EXPECT_EQ(s->ScriptType, stMacroScript);
  EXPECT_EQ(s->ScriptFile, "m.mac");
  EXPECT_EQ(scripts_->CreateScriptEx(stBrickScript, 42), 42);
  EXPECT_THROW(scripts_->CreateScriptEx(stBrickScript, 12345), zel::FaultError);
  const TZELScripts both = scripts_->GetScripts({42, id});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->ScriptType, stBrickScript);
  scripts_->DeleteScript(42, false);
  EXPECT_FALSE(scripts_->ScriptExists(42));
}

// Every operation of every service gets an answer the client can read, with arguments at
// their zero values: a response or a fault, and a log line naming it.
TEST_F(KernelSimTest, AnswersEveryOperationOfEveryService) {
  // Counts each invocation, answered or refused, to be compared with the number of log lines at
  // the end.
  std::size_t calls = 0;
  for (const zel::ServiceInfo* service : zel::allServices()) {
    const auto proxy = zel::CreateServiceProxy(service->name);
    for (const zel::OperationInfo& op : service->operations) {
      SCOPED_TRACE(std::string(service->name) + "." + std::string(op.name));
      std::vector<zel::AnyValue> values;
      std::vector<zel::Argument> args;
      for (const zel::ParamInfo& p : op.params) {
        values.emplace_back(p.type());
        args.push_back({values.back().slot(), nullptr});
        // A record that is only an input is passed as absent, with both pointers null. An in/out
        // record keeps its slot from the line above.
        if (p.type().kind == zel::Kind::Record && !p.inOut) args.back() = {nullptr, nullptr};
      }
      std::optional<zel::AnyValue> result;
      // Operations without a result have a null op.result and are invoked with a null result
      // pointer.
      if (op.result != nullptr) result.emplace(op.result());
      try {
        // Only FaultError is caught. Any other exception, such as a transport error or an answer
        // that cannot be read, leaves the test body and fails it, which is what makes each answer
        // count as readable.
        proxy->invoke(op, args, result ? result->slot() : nullptr);
      } catch (const zel::FaultError& e) {
        // With every ID at 0 and every name empty, many lookups rightly fail. Those faults are
        // recognised by their wording; any other fault must be exactly the "not implemented" text,
        // so a new kind of fault message has to be added here.
        const bool known = std::string(e.what()).find("does not exist") != std::string::npos ||
                           std::string(e.what()).find("not found") != std::string::npos ||
                           std::string(e.what()).find("no script has") != std::string::npos ||
                           std::string(e.what()).find(" is in use") != std::string::npos;
        if (!known) {
          EXPECT_EQ(e.what(), "operation '" + std::string(op.name) + "' of " + std::string(service->name) +
                                  " is not implemented by the kernel simulator");
        }
      }
      ++calls;
    }
  }
  const auto lines = logLines();
  // This has to be an ASSERT, because the loop below indexes lines with i and would run past the
  // end if the log were shorter.
  ASSERT_EQ(lines.size(), calls);
  std::size_t i = 0;
  // Walks the services and operations in the same order as the calls were made, so line i belongs
  // to call i. The argument count must equal the parameter count, so arguments sent as absent are
  // logged too.
  for (const zel::ServiceInfo* service : zel::allServices())
    for (const zel::OperationInfo& op : service->operations) {
      EXPECT_EQ(lines[i]["service"], service->name);
      EXPECT_EQ(lines[i]["operation"], op.name);
      EXPECT_EQ(lines[i]["args"].size(), op.params.size());
      ++i;
    }
}

TEST_F(KernelSimTest, LogsEachCallWithItsArguments) {
  TZELVarProfile p;
  auto nv = std::make_unique<TZELNamedValue>();
  nv->Value = 2;
  nv->Name_ = "two";
  p.NamedValues.push_back(std::move(nv));
  vars_->SetVariableCustomProfile(12347, &p);
  EXPECT_THROW(vars_->WriteVariableInteger(12345, 5), zel::FaultError);
  const auto lines = logLines();
  // Exactly two lines: creating the four proxies in SetUp sends no call, and the refused write is
  // logged like the accepted one.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["service"], "IZELVariableManager");
  EXPECT_EQ(lines[0]["operation"], "SetVariableCustomProfile");
  // The header is logged as it was received, including the quotation marks around it.
  EXPECT_EQ(lines[0]["soapaction"], "\"urn:UZELTypes-IZELVariableManager#SetVariableCustomProfile\"");
  EXPECT_EQ(lines[0]["args"]["VariableID"], 12347);
  EXPECT_EQ(lines[0]["args"]["Profile"]["NamedValues"].dump(), R"([{"Value":2,"Name_":"two"}])");
  // A call that succeeded has a null fault. One that failed has the same text there that the
  // client gets from what().
  EXPECT_TRUE(lines[0]["fault"].is_null());
  EXPECT_EQ(lines[1]["args"].dump(), R"({"VariableID":12345,"VarValue":5})");
  EXPECT_EQ(lines[1]["fault"], "variable #12345 is of type vtBoolean, not vtInteger");
}

// Raw HTTP for what the proxies never send.
zeltest::net::Handle connectTo(std::uint16_t port) {
  const zeltest::net::Handle h = zeltest::net::connectToLoopback(port);
  // ADD_FAILURE is used because ASSERT macros cannot return from a function that has a result. The
  // test is marked as failed but goes on, and the caller receives kNone.
  if (h == zeltest::net::kNone) ADD_FAILURE() << "cannot connect";
  return h;
}

// Sends the bytes and reads until the server closes (or the limit passes).
std::string exchange(std::uint16_t port, const std::string& bytes) {
  const zeltest::net::Handle h = connectTo(port);
  EXPECT_EQ(zeltest::net::send(h, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
  std::string in;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Waits in steps of 200 ms so that the limit of 10 s is noticed even if nothing arrives. The
  // request should ask the server to close, or the call lasts for the whole limit.
  while (std::chrono::steady_clock::now() < deadline) {
    if (!zeltest::net::readable(h, 200ms)) continue;
    char buf[4096];
    const long n = zeltest::net::receive(h, buf, sizeof buf);
    // Zero means the server closed the connection and a negative number an error. Both end the
    // reading, and what has arrived so far is returned.
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
  }
  zeltest::net::close(h);
  return in;
}

// Builds a complete HTTP request. Content-Length is the size in bytes, which lets the server find
// where one request ends and the next begins when several are joined together.
std::string post(const std::string& path, const std::string& body, bool close) {
  return "POST " + path +
         " HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
         (close ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
}

// The namespace is a parameter so that a test can name the right operation under the wrong
// service.
std::string versionRequest(const std::string& nameSpace) {
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Body><NS1:GetKernelVersion xmlns:NS1=\"" +
         nameSpace + "\"/></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  // Continues one character after each hit, so overlapping matches would count: "aa" occurs twice
  // in "aaa".
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST_F(KernelSimTest, KeepsConnectionsAliveAndServesThemAtOnce) {
  const std::string ok = versionRequest("urn:UZELTypes-IZELSimpleKernel");
  // Three requests on one connection; the server closes only after the one that asks.
  const std::string three =
      exchange(sim_->port(), post("/soap/IZELSimpleKernel", ok, false) + post("/soap/IZELSimpleKernel", ok, false) +
                                 post("/soap/IZELSimpleKernel", ok, true));
  // All three requests leave in one send, so the server has to take them apart by length and go on
  // reading after each answer. Only the third carries "Connection: close", which ends exchange()
  // without waiting for its limit.
  EXPECT_EQ(count(three, "HTTP/1.1 200 OK"), 3u) << three;
  EXPECT_EQ(count(three, ">1234</return>"), 3u);

  // An idle open connection does not hold up another one.
  const zeltest::net::Handle idle = connectTo(sim_->port());
  // The blank line that ends the headers is missing, so the server has an unfinished request on
  // this connection while the calls below use others.
  const std::string partial = "POST /soap/IZELSimpleKernel HTTP/1.1\r\nHost: x\r\n";
  ASSERT_EQ(zeltest::net::send(idle, partial.data(), partial.size()), static_cast<long>(partial.size()));
  EXPECT_EQ(kernel_->GetKernelVersion(), 1234);
  EXPECT_EQ(kernel_->GetKernelVersion(), 1234);
  // A stop ends it cleanly even with that connection open.
  if (zeltest::stopsBySignal()) {
    EXPECT_EQ(sim_->process().stop(SIGTERM, 5s), 0);
  }
  // Closed only after the stop above, so that the connection really is open while the process
  // ends.
  zeltest::net::close(idle);
}

TEST_F(KernelSimTest, StopsOnInterrupt) {
  if (!zeltest::stopsBySignal()) GTEST_SKIP() << "no signal reaches a program from its test here";
  EXPECT_EQ(sim_->process().stop(SIGINT, 5s), 0);
}

TEST_F(KernelSimTest, HttpAnswersForOtherPathsMethodsAndRequests) {
  const std::string ok = versionRequest("urn:UZELTypes-IZELSimpleKernel");
  // rfind(prefix, 0) can match only at position 0, so a result of 0 means that the answer starts
  // with the prefix. The same idiom is used for each status line in these tests.
  EXPECT_EQ(exchange(sim_->port(), post("/soap/INoSuchService", ok, true)).rfind("HTTP/1.1 404 ", 0), 0u);
  EXPECT_EQ(exchange(sim_->port(), post("/other", ok, true)).rfind("HTTP/1.1 404 ", 0), 0u);
  EXPECT_EQ(exchange(sim_->port(), "GET /soap/IZELSimpleKernel HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                .rfind("HTTP/1.1 405 ", 0),
            0u);

  // Requests that reach a valid service path but cannot be carried out: the wrong namespace, no
  // XML at all, and an unknown operation. Each must give status 500 with a Client fault, and the
  // message must say which of the three it was.
  const struct {
    std::string body;
    std::string fault;
  } bad[] = {
      {versionRequest("urn:UZELTypes-IZELVariableManager"),
       "operation element in namespace 'urn:UZELTypes-IZELVariableManager', expected "
       "'urn:UZELTypes-IZELSimpleKernel'"},
      {"not xml", "the request cannot be read"},
      {"<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
       "<SOAP-ENV:Body><NS1:Reboot xmlns:NS1=\"urn:UZELTypes-IZELSimpleKernel\"/></SOAP-ENV:Body></SOAP-ENV:Envelope>",
       "operation 'Reboot' is not an operation of IZELSimpleKernel"},
  };
  for (const auto& b : bad) {
    const std::string answer = exchange(sim_->port(), post("/soap/IZELSimpleKernel", b.body, true));
    EXPECT_EQ(answer.rfind("HTTP/1.1 500 ", 0), 0u) << answer;
    EXPECT_NE(answer.find("<faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos) << answer;
    EXPECT_NE(answer.find(b.fault), std::string::npos) << answer;
  }

  // Through the client: a 404 is a transport error carrying the status.
  zel::TZELRio rio(zel::findServiceRef("IZELSimpleKernel"), 0);
  // The service reference is a valid one; only the path in the URL is wrong, so the 404 comes from
  // the server and not from a lookup in the client.
  rio.SetURL("http://127.0.0.1:" + std::to_string(sim_->port()) + "/soap/IZELNoSuch");
  EXPECT_EQ(expectError<zel::TransportError>([&] { rio.call(ops::GetKernelVersion); }).status(), 404);
}

// With --user, every request needs the Basic credentials; nothing else reaches the kernel.
// Wine cannot take reading away from others on a file (its access list follows the Unix mode
// bits, which a Windows program cannot set), so no password file passes the check there.
constexpr const char* kNoOwnerOnlyFileUnderWine = "Wine makes no file readable by its owner alone";

TEST(KernelSimCredentials, AnswersUnauthorizedWithoutThemAndServesWithThem) {
  if (zeltest::underWine()) GTEST_SKIP() << kNoOwnerOnlyFileUnderWine;
  zeltest::TempDir dir;
  // Only the first line is the password, and it contains a colon itself. Credentials are therefore
  // split at the first colon: "admin:s3cret:with colon" is the user admin with the password
  // "s3cret:with colon".
  const auto passwordFile = dir.write("password", "s3cret:with colon\nsecond line is ignored\n");
  // Must happen before the simulator starts, which refuses a password file that others can read.
  zeltest::restrictToOwner(passwordFile);
  const Simulator sim({"--user", "admin:" + passwordFile.string(), "--log", (dir.path() / "calls.jsonl").string()});
  const std::string body = versionRequest("urn:UZELTypes-IZELSimpleKernel");
  const auto request = [&](const std::string& authorization) {
    std::string r = post("/soap/IZELSimpleKernel", body, true);
    // Inserts the header right after the request line, whose end is the first CRLF. An empty
    // string leaves the request without any Authorization header.
    if (!authorization.empty()) r.insert(r.find("\r\n") + 2, "Authorization: " + authorization + "\r\n");
    return exchange(sim.port(), r);
  };
  const struct {
    const char* what;
    std::string authorization;
    bool admitted;
  } cases[] = {
      {"no credentials", "", false},
      {"a wrong password, a prefix of the right one", "Basic " + zel::base64Encode("admin:s3cret"), false},
      // Every byte counts: the first ones, and the length both ways.
      {"a password wrong in its first bytes", "Basic " + zel::base64Encode("admin:S3CRet:with colon"), false},
      {"a user wrong in its first byte", "Basic " + zel::base64Encode("Admin:s3cret:with colon"), false},
      {"the password and more", "Basic " + zel::base64Encode("admin:s3cret:with colon and more"), false},
      {"a wrong user", "Basic " + zel::base64Encode("root:s3cret:with colon"), false},
      {"not Base64", "Basic !!!", false},
      {"another scheme", "Bearer " + zel::base64Encode("admin:s3cret:with colon"), false},
      {"the credentials", "Basic " + zel::base64Encode("admin:s3cret:with colon"), true},
      {"the scheme in another case", "basic " + zel::base64Encode("admin:s3cret:with colon"), true},
  };
  std::size_t admitted = 0;
  for (const auto& c : cases) {
    const std::string answer = request(c.authorization);
    if (c.admitted) {
      ++admitted;
      EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << c.what << "\n" << answer;
      // No data file was given, so the version is that of the built-in sample, 516, and not the
      // 1234 of kData.
      EXPECT_NE(answer.find(">516</return>"), std::string::npos) << c.what << "\n" << answer;
    } else {
      EXPECT_EQ(answer.rfind("HTTP/1.1 401 ", 0), 0u) << c.what << "\n" << answer;
      EXPECT_NE(answer.find("\r\nWWW-Authenticate: Basic realm=\"zel-kernel-sim\"\r\n"), std::string::npos) << answer;
    }
  }
  // The log counts the calls the kernel answered: only the admitted ones.
  const std::string log = zeltest::readFile(dir.path() / "calls.jsonl");
  // The log has one line per call, so counting line breaks counts calls. Two of the ten cases are
  // admitted, so two lines are expected; a refused request must leave none.
  EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')), admitted);
}

TEST(KernelSimStart, BuiltInSampleHasEveryTypeAndTwoScripts) {
  Simulator sim;
  zel::Host = "127.0.0.1";
  zel::Port = sim.port();
  const auto vars = bind<IZELVariableManager>("IZELVariableManager");
  std::set<int> types;
  // A set keeps each type once, so the sample may hold several variables of one type without
  // upsetting the comparison.
  for (const auto& v : vars->GetVariables(vars->GetVariableList())) types.insert(v->VariableValue->ValueType);
  EXPECT_EQ(types, (std::set<int>{vtBoolean, vtInteger, vtFloat, vtString, vtVariant, vtArray}));
  const auto scripts = bind<IZELScriptManager>("IZELScriptManager");
  const auto engine = bind<IZELScriptEngine>("IZELScriptEngine");
  const TScriptIDs ids = scripts->GetScriptList();
  ASSERT_EQ(ids.size(), 2u);
  for (const std::uint16_t id : ids) EXPECT_FALSE(engine->ExecuteScript(id, true).empty());
}

TEST(KernelSimStart, RefusesBadArgumentsAndData) {
  zeltest::TempDir dir;
  const auto readable = dir.write("readable", "pw\n");
  // Gives the file a proper password but open permissions, so that only the permission check can
  // refuse it. The next file is the opposite: restricted to its owner, with an empty first line,
  // so that it passes that check and fails on its content.
  zeltest::openToEverybody(readable);
  const auto empty = dir.write("empty", "\nno password above\n");
  zeltest::restrictToOwner(empty);
  // Each message is looked for as a part of the error output, so it may leave out what varies,
  // such as the directory. Positions count from 0: scripts[1] is the second script. 70000 is used
  // for a port and an ID because both end at 65535.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--port", "70000"}, "bad port '70000'"},
      {{"--port"}, "--port needs a value"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"a.json", "b.json"}, "only one DATAFILE is read"},
      {{(dir.path() / "missing.json").string()}, "cannot read"},
      {{dir.write("bad1.json", R"({"variables": [{"id": 1, "type": "vtDate"}]})").string()},
       "variables[0].type: \"vtDate\" names no enumerator of TZELVarType"},
      {{dir.write("bad2.json", R"({"variables": [{"id": 70000, "type": "vtBoolean"}]})").string()},
       "variables[0].id: 70000 is out of range for unsignedShort"},
      {{dir.write("bad3.json", R"({"variables": [{"id": 1, "type": "vtInteger", "value": "x"}]})").string()},
       "variables[0].value: expected an integer of int"},
      {{dir.write("bad4.json", R"({"scripts": [{"id": 1}, {"id": 1}]})").string()}, "scripts[1].id: 1 is in use"},
      {{dir.write("bad5.json", "{").string()}, "parse error"},
      // A list or object of the wrong JSON kind is named as the data's fault, not the parser's.
      {{dir.write("bad6.json", R"({"variables": 5})").string()}, "bad6.json: variables: expected an array"},
      {{dir.write("bad7.json", R"({"scripts": {"id": 1}})").string()}, "bad7.json: scripts: expected an array"},
      {{dir.write("bad8.json", R"({"faults": [1]})").string()}, "bad8.json: faults: expected an object"},
      {{"--bind", "localhost"}, "bad address 'localhost' (an IPv4 or IPv6 address)"},
      {{"--user", "admin"}, "--user takes NAME:PASSWORD-FILE, not 'admin'"},
      {{"--user", "admin:" + (dir.path() / "missing").string()}, "cannot read the password file"},
      {{"--user", "admin:" + readable.string()}, "can be read by others than its owner ("},
      {{"--user", "admin:" + empty.string()}, "holds no password on its first line"},
      {{"--port=1", "--help=x"}, "--help takes no value"},
  };
  for (const auto& c : cases) {
    if (zeltest::underWine() && c.message == "holds no password on its first line") continue;  // see above
    std::vector<std::string> argv{ZEL_KERNEL_SIM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = zeltest::run(argv);
    // Bad arguments and bad data share exit code 2, and the reason goes to the error output only.
    // Standard output must stay empty, so a caller waiting for the "listening on" line never sees
    // one from a failed start.
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // Keeps its port for the rest of the test, so the second simulator finds it taken. Exit code 3
  // sets this apart from the mistakes in arguments or data above.
  const Simulator first;
  const auto taken = zeltest::run({ZEL_KERNEL_SIM, "--port", std::to_string(first.port())});
  EXPECT_EQ(taken.exitCode, 3);
  EXPECT_NE(taken.err.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos)
      << taken.err;
  // Help that was asked for is not an error: it goes to standard output with exit code 0.
  const auto help = zeltest::run({ZEL_KERNEL_SIM, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: zel-kernel-sim [--port P] [--log FILE] [DATAFILE]"), std::string::npos);
  EXPECT_NE(help.out.find("P is 3773 (the kernel's port)"), std::string::npos);
  for (const char* option : {"--bind ADDRESS", "--user NAME:PASSWORD-FILE", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  const auto version = zeltest::run({ZEL_KERNEL_SIM, "--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "zel-kernel-sim " + std::string(zel::kVersion) + "\n");
}

// --bind chooses the address; the words it prints say where it listens.
TEST(KernelSimStart, ListensWhereBindSays) {
  // Port 0 lets the system pick a free port. The number is then known only from the line the
  // simulator prints, which is parsed below.
  zeltest::Child ipv6({ZEL_KERNEL_SIM, "--port", "0", "--bind", "::1"}, true);
  const std::string line = ipv6.readLine(20s);
  // An empty line means that nothing was announced within the 20 s. The exit code must then be
  // non-zero, which shows that the start failed and was not merely slow.
  if (line.empty()) {
    EXPECT_NE(ipv6.stop(SIGTERM), 0);  // no IPv6 loopback here: the simulator said why and stopped
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  ASSERT_EQ(line.rfind("listening on [::1]:", 0), 0u) << line;
  // Takes the digits after the prefix; the brackets around the IPv6 address keep its colons apart
  // from the one before the port.
  const auto port = static_cast<std::uint16_t>(std::stoi(line.substr(std::string("listening on [::1]:").size())));
  EXPECT_TRUE(zeltest::net::poke(port, true));
  // Nothing should answer here, so the whole wait is spent on every good run; that is why it is
  // short.
  EXPECT_FALSE(zeltest::waitForPort(port, 200ms)) << "not on the IPv4 loopback";
  if (zeltest::stopsBySignal()) {
    EXPECT_EQ(ipv6.stop(SIGTERM), 0);
  }
}

}  // namespace
