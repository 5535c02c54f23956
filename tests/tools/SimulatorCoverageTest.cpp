// The simulator answers every operation of every service, through zelcall as a user calls it:
// none is "not implemented", and what a write stores, the matching read returns.
#include "Process.h"
#include "Simulator.h"

#include "api/Registry.h"
#include "tools/common/JsonValues.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using zeltest::RunResult;
using zeltools::Simulator;

// Each call is a zelcall process of its own, so whatever carries over from one call to the next is
// held by the simulator. The time limit keeps a hanging call from blocking the test.
RunResult zelcallAt(std::uint16_t port, const std::vector<std::string>& args) {
  std::vector<std::string> argv{ZELCALL, "-P", std::to_string(port)};
  argv.insert(argv.end(), args.begin(), args.end());
  return zeltest::run(argv, std::chrono::seconds(30));
}

// The result of a call that must succeed.
zel::Json resultOf(std::uint16_t port, const std::vector<std::string>& args) {
  const RunResult r = zelcallAt(port, args);
  // The ASSERT macros need a function that returns void, so a failure is recorded here and null is
  // returned; the caller goes on with that null.
  EXPECT_EQ(r.exitCode, 0) << nlohmann::json(args).dump() << ": " << r.err;
  if (r.exitCode != 0) return nullptr;
  // Throws if the output is not JSON or has no "result" member, so a call without a useful result
  // must still print that member.
  return zel::Json::parse(r.out).at("result");
}

// Every operation, called with zero values for what it is not given: the simulator may refuse
// the values (no object has ID 0), but it answers.
TEST(SimulatorCoverage, EveryOperationOfEveryServiceIsAnswered) {
  Simulator sim;
  const zel::Json instances = resultOf(sim.port(), {"IZELInstanceManager", "GetInstanceList"});
  // The module operations need an instance to be called on, and the first one listed will do. With
  // an empty list the call is still made, with ID 1.
  const std::string instance =
      instances.is_array() && !instances.empty() ? std::to_string(instances[0].get<int>()) : "1";
  // Counted so that the loops cannot pass by having nothing to go through; the check at the end
  // demands more than 170 calls.
  std::size_t calls = 0;
  for (const zel::ServiceInfo* service : zel::allServices()) {
    for (const zel::OperationInfo& op : service->operations) {
      std::vector<std::string> args;
      // Assigned before the rest is appended, because --instance goes in front of the service's
      // name.
      if (service->name == "IZELModule") args = {"--instance", instance};
      // --allow-missing lets the call go out with no parameters given, so the same line serves
      // every operation whatever its signature.
      args.insert(args.end(), {"--allow-missing", std::string(service->name), std::string(op.name)});
      const RunResult r = zelcallAt(sim.port(), args);
      SCOPED_TRACE(std::string(service->name) + " " + std::string(op.name));
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;  // answered, or the kernel's fault
      // Exit code 1 is accepted above, so an operation without a handler could hide behind it; the
      // error text tells the two apart.
      EXPECT_EQ(r.err.find("not implemented"), std::string::npos) << r.err;
      ++calls;
    }
  }
  EXPECT_GT(calls, 170U);
}

// One case: the arguments of two zelcall runs and the value the second must show. The pointer is a
// JSON pointer into the read's result, so "/VariableValue/ValueFloat" picks 2.25 out of the whole
// record that GetVariable returns.
struct WriteThenRead {
  std::vector<std::string> write;
  std::vector<std::string> read;
  const char* pointer;  // where in the read's result the value is ("" for the whole result)
  zel::Json expected;
};

// Each write, then the read that shows it, one after the other against the same simulator
// (the built-in sample).
TEST(SimulatorCoverage, WhatAWriteStoresItsReadReturns) {
  // Started without a data file, so the IDs in the cases are those of the built-in sample, apart
  // from category 30000, which a case creates.
  Simulator sim;
  const std::string vm = "IZELVariableManager";
  const std::string sm = "IZELScriptManager";
  const std::string om = "IZELObjectManager";
  const std::string em = "IZELEventManager";
  const std::string mm = "IZELMediaManager";
  const std::string dh = "IZELDataHandler";
  const std::vector<std::string> switchModule{"--instance", "34568", "IZELModule"};
  // Puts the instance and the service in front of a module call: onSwitch({"IsSearching"}) gives
  // --instance 34568 IZELModule IsSearching.
  const auto onSwitch = [&](std::vector<std::string> rest) {
    std::vector<std::string> args = switchModule;
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
  };
  // The order matters, as the cases share one simulator. Category 30000 is created before an
  // object is moved into it, and instance 34568 is disconnected before it is connected again.
  // RequestAction sets variable 12345 to false after the first case left it true, and it runs
  // before the last case sets the STATE variable's ID to 0. An expected value in braces is an
  // array: {23456} stands for [23456], the list of children, while a bare 23457 is a number.
  const WriteThenRead cases[] = {
      {{vm, "WriteVariableBoolean", "VariableID=12345", "VarValue=true"},
       {vm, "ReadVariableBoolean", "VariableID=12345"},
       "",
       true},
      {{vm, "WriteVariableInteger", "VariableID=12346", "VarValue=-42"},
       {vm, "ReadVariableInteger", "VariableID=12346"},
       "",
       -42},
      {{vm, "WriteVariableFloat", "VariableID=12347", "VarValue=2.25"},
       {vm, "GetVariable", "VariableID=12347"},
       "/VariableValue/ValueFloat",
       2.25},
      {{vm, "WriteVariableString", "VariableID=12348", "VarValue=grüß"},
       {vm, "ReadVariableString", "VariableID=12348"},
       "",
       "grüß"},
      {{vm, "WriteVariableStringEx", "VariableID=12348", "VarValue=AAE=", "Base64Encoded=true"},
       {vm, "ReadVariableStringEx", "VariableID=12348", "Base64Encoded=false"},
       "",
       "AAE="},
      {{vm, "SetVariableCustomProfile", "VariableID=12346", R"(Profile={"ProfileName":"Level","Digits":2})"},
       {vm, "GetVariable", "VariableID=12346"},
       "/VariableProfile/ProfileName",
       "Level"},
      {{sm, "SetScriptFile", "ScriptID=23456", "ScriptFile=Other.php"},
       {sm, "GetScript", "ScriptID=23456"},
       "/ScriptFile",
       "Other.php"},
      {{om, "SetName", "ID=12345", "Name=Pantry"}, {om, "GetName", "ID=12345"}, "", "Pantry"},
      {{om, "SetName", "ID=12345", "Name=Pantry"}, {vm, "GetVariableID", "VarName=Pantry"}, "", 12345},
      {{om, "SetInfo", "ID=23456", "Info=says hello"}, {om, "GetObject", "ID=23456"}, "/ObjectInfo", "says hello"},
      {{om, "SetSummary", "ID=23456", "Summary=greeter"}, {om, "GetObject", "ID=23456"}, "/ObjectSummary", "greeter"},
      {{om, "SetPosition", "ID=23456", "Position=7"}, {om, "GetObject", "ID=23456"}, "/ObjectPosition", 7},
      {{om, "SetFlag", "ID=23456", "Flag=3", "Value=true"}, {om, "HasFlag", "ID=23456", "Flag=3"}, "", true},
      {{om, "CreateCategoryEx", "ID=30000"}, {om, "CategoryExists", "ID=30000"}, "", true},
      {{om, "SetParent", "ID=23456", "ParentID=30000"}, {om, "GetObject", "ID=23456"}, "/ParentID", 30000},
      {{om, "SetParent", "ID=23456", "ParentID=30000"}, {om, "GetChildrenIDs", "ID=30000"}, "", {23456}},
      {{em, "SetEventActive", "EventID=34561", "Active=false"},
       {em, "GetEvent", "EventID=34561"},
       "/EventActive",
       false},
      {{em, "SetEventLimit", "EventID=34561", "Count=3"}, {em, "GetEvent", "EventID=34561"}, "/EventLimit", 3},
      {{em, "SetEventScript", "EventID=34562", "EventScriptID=23457"},
       {em, "GetEvent", "EventID=34562"},
       "/EventScript",
       23457},
      {{em, "SetEventTrigger", "EventID=34561", "TriggerType=evtOnUpdate", "TriggerVariable=12346"},
       {em, "GetVariableEventList", "VariableID=12346"},
       "",
       {34561}},
      {{mm, "SetMediaFile", "MediaID=34563", "MediaFile=media/Bell.wav", "FileMustExist=false"},
       {mm, "GetMediaIDByFile", "Filepath=media/Bell.wav"},
       "",
       34563},
      {{dh, "DisconnectInstance", "InstanceID=34568"}, {dh, "HasInstanceParent", "InstanceID=34568"}, "", false},
      {{dh, "ConnectInstance", "InstanceID=34568", "ParentID=34567"},
       {dh, "GetInstanceParentID", "InstanceID=34568"},
       "",
       34567},
      {onSwitch({"RequestAction", "VariableIdent=STATE", "Value=false"}),
       {vm, "ReadVariableBoolean", "VariableID=12345"},
       "",
       false},
      {onSwitch({"DoSearching", "Enable=true"}), onSwitch({"IsSearching"}), "", true},
      {onSwitch({"SetStatusVariableID", "VariableIdent=STATE", "VariableID=0"}),
       onSwitch({"GetStatusVariableID", "VariableIdent=STATE"}), "", 0},
  };
  for (const WriteThenRead& c : cases) {
    // Names the write and the read in a failure's message, since the cases all fail at the same
    // lines.
    SCOPED_TRACE(nlohmann::json(c.write).dump() + " then " + nlohmann::json(c.read).dump());
    // The result is dropped, but resultOf still expects exit code 0, so a refused write is
    // reported here and not only as a wrong value in the read.
    resultOf(sim.port(), c.write);
    const zel::Json read = resultOf(sim.port(), c.read);
    // An empty pointer resolves to the whole result. A path that the result lacks makes at()
    // throw, which fails the test and leaves the remaining cases unrun; a wrong value only records
    // a failure and the loop goes on.
    EXPECT_EQ(read.at(zel::Json::json_pointer(c.pointer)), c.expected);
  }
}

}  // namespace
