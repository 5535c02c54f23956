// The simulated kernel's module libraries, instances, module interface, message sessions and
// script functions, driven in-process through the facade over HTTP (the simulator behind the
// scripted test kernel's server).
#include "ExpectError.h"
#include "TestKernel.h"

#include "api/UZELDataHandler.h"
#include "api/UZELInstanceManager.h"
#include "api/UZELModule.h"
#include "api/UZELModuleLoader.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "kernel/UZELKernel.h"
#include "tools/sim/Call.h"
#include "tools/sim/KernelSim.h"
#include "tools/sim/Fault.h"
#include "tools/sim/MessageSessions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zeltest::expectError;

// Starts the kernel simulator from JSON data and checks its answers through the client facade. A
// facade call travels as an HTTP request to the test server, whose fallback hands it to the
// simulator and sends the reply back, so a fault raised there surfaces as zel::FaultError. The
// fixture builds a new simulator for each test, but the steps within one test share its state, so
// the step tables depend on their order. A few tests skip HTTP and drive the session store, the
// data checks or a typed handler directly.
constexpr const char* kModulesData = R"({
  "categories": [{"id": 9, "name": "Hall"}],
  "variables": [
    {"id": 100, "name": "Light", "type": "vtBoolean", "value": false},
    {"id": 101, "name": "Level", "type": "vtInteger", "value": 0},
    {"id": 102, "name": "Label", "type": "vtString", "value": ""},
    {"id": 103, "name": "Other", "type": "vtBoolean", "value": false},
    {"id": 104, "name": "Any", "type": "vtVariant"},
    {"id": 105, "name": "Locked", "type": "vtInteger", "value": 1}
  ],
  "libraries": [
    {"id": "{LIB-A}", "name": "Bus", "author": "Us", "url": "http://example.org/bus", "version": 2, "build": 7,
     "date": "2024-02-03T04:05:06.000Z", "file": "Bus.dll",
     "modules": [
       {"id": "{IO}", "name": "Port", "type": "mtIO", "implemented": ["{SERIAL}"]},
       {"id": "{GW}", "name": "Gateway", "type": "mtSplitter", "parent_requirements": ["{IO}", "{GWI}"],
        "implemented": ["{GWI}"], "vendor": "Us", "aliases": ["Bridge"]},
       {"id": "{DIM}", "name": "Dimmer", "type": "mtDevice", "parent_requirements": ["{GWI}", "{SERIAL}"],
        "searching": true,
        "status_variables": [
          {"ident": "ON", "name": "On", "type": "vtBoolean", "action": true,
           "profile": {"ProfileName": "~Switch", "NamedValues": [{"Value": 1, "Name": "on"}]}},
          {"ident": "LEVEL", "type": "vtInteger", "action": true},
          {"ident": "NAME", "type": "vtString", "action": true},
          {"ident": "ANY", "type": "vtVariant", "action": true},
          {"ident": "INFO", "type": "vtInteger"}],
        "functions": [{"name": "DIM_Set", "parameters": [{"description": "InstanceID", "type": "vtInteger"},
                                                         {"description": "Level", "type": "vtInteger"}]}]}
     ]},
    {"id": "{LIB-B}", "name": "Extras", "file": "Extras.dll", "loaded": false,
     "modules": [{"id": "{CLOCK}", "name": "Clock", "type": "mtCore"}]}
  ],
  "instances": [
    {"id": 200, "name": "Port", "module": "{IO}", "parent": 9},
    {"id": 201, "name": "Gateway", "module": "{GW}", "connected_to": 200},
    {"id": 202, "name": "Hall dimmer", "module": "{DIM}", "connected_to": 201, "status": 7,
     "changed": "2024-01-01T00:00:00.000Z",
     "status_variables": {"ON": 100, "LEVEL": 101, "NAME": 102, "ANY": 104}},
    {"id": 203, "name": "Spare dimmer", "module": "{DIM}"}
  ],
  "functions": [{"name": "ZEL_Get", "parameters": [{"description": "VariableID", "type": "vtInteger"}],
                 "result": {"description": "Value", "type": "vtVariant"}}],
  "faults": {"write": [105]}
})";

// The simulator behind the test kernel's HTTP server, and a facade aimed at it.
class KernelSimModules : public ::testing::Test {
 protected:
  // The default argument lets plain TEST_F tests start from kModulesData, while a derived fixture
  // can pass other data.
  explicit KernelSimModules(const zel::Json& data = zel::Json::parse(kModulesData)) : sim_(data) {
    http_.setFallback([this](const zeltest::Request& request) {
      zel::sim::HttpReply answer =
          sim_.handle(request.method, request.target, request.body, request.header("SOAPAction"));
      // A status other than 200 gets the reason phrase of a 500, the status that SOAP 1.1 faults
      // travel with over HTTP.
      return zeltest::Reply::http(answer.status, answer.status == 200 ? "OK" : "Internal Server Error",
                                  std::move(answer.body))
          .contentType(answer.contentType);
    });
  }

  // The module interface of one instance: its ID goes in every request's TIDHeader (none
  // for 0).
  std::shared_ptr<IZELModule> module(std::uint16_t instance) {
    return IZELModule::Bind(kernel_.CreateServiceProxy("IZELModule", instance));
  }

  // The order of these members matters. kernel_ needs the port of http_, and the service pointers
  // come from kernel_. Destruction runs in reverse, so the simulator outlives the server whose
  // fallback calls it.
  zel::sim::KernelSim sim_;
  zeltest::TestKernel http_;
  zel::TZELKernel kernel_{"127.0.0.1", http_.port()};
  std::shared_ptr<IZELModuleLoader> loader_ = kernel_.GetModuleLoader();
  std::shared_ptr<IZELInstanceManager> instances_ = kernel_.GetInstanceManager();
  std::shared_ptr<IZELDataHandler> links_ = kernel_.GetDataHandler();
  std::shared_ptr<IZELVariableManager> vars_ = kernel_.GetVariableManager();
  std::shared_ptr<IZELSOAPServer> sessions_ = kernel_.GetSOAPServer();
  std::shared_ptr<IZELScriptEngine> engine_ = kernel_.GetScriptEngine();
};

// Runs a call that must fail with a FaultError and gives its text, so that a test can compare the
// whole message. The text is copied into the string before the returned exception goes away at the
// end of the statement.
std::string faultOf(const std::function<void()>& call) { return expectError<zel::FaultError>(call).what(); }

// Loading and unloading change what the lists report, and a library whose module has an
// instance stays.
TEST_F(KernelSimModules, LoadingAndUnloadingChangeTheLists) {
  // Each row lists what must be loaded after its step, given the steps before it. The module list
  // is expected sorted by ID, {DIM}, {GW}, {IO}, although the data lists them the other way round.
  // The refused UnloadLibraries must leave both libraries in place, even {LIB-B}, which has no
  // instances.
  const struct {
    const char* step;
    std::function<void()> act;
    TStringArray libraries;
    TStringArray modules;
  } steps[] = {
      {"as loaded", [] {}, {"{LIB-A}"}, {"{DIM}", "{GW}", "{IO}"}},
      {"LoadLibrary",
       [&] { loader_->LoadLibrary("Extras.dll"); },
       {"{LIB-A}", "{LIB-B}"},
       {"{CLOCK}", "{DIM}", "{GW}", "{IO}"}},
      {"UnloadLibrary", [&] { loader_->UnloadLibrary("{LIB-B}"); }, {"{LIB-A}"}, {"{DIM}", "{GW}", "{IO}"}},
      {"LoadLibraries",
       [&] { loader_->LoadLibraries(); },
       {"{LIB-A}", "{LIB-B}"},
       {"{CLOCK}", "{DIM}", "{GW}", "{IO}"}},
      {"UnloadLibraries refused",
       [&] { EXPECT_THROW(loader_->UnloadLibraries(), zel::FaultError); },
       {"{LIB-A}", "{LIB-B}"},
       {"{CLOCK}", "{DIM}", "{GW}", "{IO}"}},
      {"UnloadLibraries without instances",
       [&] {
         // Goes from the bottom of the connections up: 202 is connected to 201 and 201 to 200, and
         // an instance that another one is connected to cannot be deleted.
         for (const std::uint16_t id : {203, 202, 201, 200}) instances_->DeleteInstance(id);
         loader_->UnloadLibraries();
       },
       {},
       {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // The first row's action does nothing, so the state straight from the data is checked as well.
    s.act();
    EXPECT_EQ(loader_->GetLibraryList(), s.libraries);
    EXPECT_EQ(loader_->GetModuleList(), s.modules);
    // The lists and the existence checks are separate calls and must agree: an ID counted once in
    // the expected list exists, one counted zero times does not.
    for (const char* library : {"{LIB-A}", "{LIB-B}"})
      EXPECT_EQ(loader_->LibraryExists(library), std::ranges::count(s.libraries, library) == 1) << library;
    // One module from each library: {CLOCK} comes and goes with {LIB-B}, {DIM} with {LIB-A}.
    for (const char* module : {"{CLOCK}", "{DIM}"})
      EXPECT_EQ(loader_->ModuleExists(module), std::ranges::count(s.modules, module) == 1) << module;
  }
}

TEST_F(KernelSimModules, UnloadingALibraryInUseIsRefused) {
  // All four instances belong to modules of this library; the fault names one of them, #200, with
  // its module.
  EXPECT_EQ(faultOf([&] { loader_->UnloadLibrary("{LIB-A}"); }),
            "library '{LIB-A}' cannot be unloaded: instance #200 is of its module '{IO}'");
  EXPECT_TRUE(loader_->LibraryExists("{LIB-A}"));
  // Loading goes by file name, whereas unloading goes by library ID.
  EXPECT_EQ(faultOf([&] { loader_->LoadLibrary("Nowhere.dll"); }), "library file 'Nowhere.dll' not found");
}

TEST_F(KernelSimModules, DescribesLibrariesAndModulesFromTheData) {
  const auto library = loader_->GetLibrary("{LIB-A}");
  EXPECT_EQ(library->Name_, "Bus");
  EXPECT_EQ(library->Author, "Us");
  EXPECT_EQ(library->URL, "http://example.org/bus");
  EXPECT_EQ(library->Version, 2);
  EXPECT_EQ(library->Build, 7);
  // Stops the test when the date is missing, because the next check dereferences the optional.
  ASSERT_TRUE(library->Date.has_value());
  EXPECT_EQ(library->Date->text(), "2024-02-03T04:05:06.000Z");
  // This list keeps the order of the data, unlike GetModuleList, which the loading test expects
  // sorted.
  EXPECT_EQ(loader_->GetLibraryModules("{LIB-A}"), (TStringArray{"{IO}", "{GW}", "{DIM}"}));
  const auto gateway = loader_->GetModule("{GW}");
  EXPECT_EQ(gateway->ModuleName, "Gateway");
  EXPECT_EQ(gateway->ModuleType, mtSplitter);
  EXPECT_EQ(gateway->ParentRequirements, (TStringArray{"{IO}", "{GWI}"}));
  EXPECT_EQ(gateway->Implemented, (TStringArray{"{GWI}"}));
  EXPECT_EQ(gateway->Vendor, "Us");
  EXPECT_EQ(gateway->Aliases, (TStringArray{"Bridge"}));
  EXPECT_EQ(gateway->LibraryID, "{LIB-A}");
  const auto both = loader_->GetModules({"{IO}", "{DIM}"});
  // Stops here on a wrong count, since the checks below index into the result: {IO} first and
  // {DIM} second, as requested.
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->ModuleType, mtIO);
  EXPECT_EQ(both[1]->ModuleName, "Dimmer");
  ASSERT_EQ(loader_->GetLibraries({"{LIB-A}"}).size(), 1u);
}

// A module accepts a parent whose module ID or implemented interface it requires; modules and
// instances answer alike.
TEST_F(KernelSimModules, CompatibilityFollowsTheParentRequirements) {
  // {GW} fits under itself because it requires {GWI} and also implements it. {DIM} fits under {IO}
  // through {SERIAL}, an interface, while {GW} fits under {IO} by the module ID itself. {IO}
  // requires nothing and therefore accepts no parent at all, and {DIM} implements nothing that
  // could satisfy a child.
  const struct {
    const char* child;
    const char* parent;
    bool compatible;
  } modules[] = {
      {"{GW}", "{IO}", true},  {"{GW}", "{GW}", true},    {"{DIM}", "{IO}", true}, {"{DIM}", "{GW}", true},
      {"{IO}", "{GW}", false}, {"{DIM}", "{DIM}", false}, {"{IO}", "{IO}", false}, {"{GW}", "{DIM}", false},
  };
  for (const auto& c : modules)
    EXPECT_EQ(loader_->IsModuleCompatible(c.child, c.parent), c.compatible) << c.child << " under " << c.parent;
  EXPECT_EQ(loader_->GetCompatibleModules("{DIM}"), (TStringArray{"{GW}", "{IO}"}));
  EXPECT_EQ(loader_->GetCompatibleModules("{IO}"), TStringArray{});

  // Instances follow the rule of their modules with one addition: 201 is refused under itself,
  // although its module {GW} accepts {GW} as a parent.
  const struct {
    std::uint16_t child;
    std::uint16_t parent;
    bool compatible;
  } instances[] = {{202, 201, true},  {202, 200, true},  {201, 200, true},
                   {200, 201, false}, {202, 203, false}, {201, 201, false}};
  for (const auto& c : instances)
    EXPECT_EQ(instances_->IsInstanceCompatible(c.child, c.parent), c.compatible) << c.child << " under " << c.parent;
  // The spare dimmer can go under the port and the gateway; 202 is left out because it is a dimmer
  // too.
  EXPECT_EQ(instances_->GetCompatibleInstances(203), (TInstanceIDs{200, 201}));
  EXPECT_EQ(instances_->GetCompatibleInstances(201), TInstanceIDs{200});  // not itself
}

TEST_F(KernelSimModules, InstanceRecordsCarryTheirModuleAndLinks) {
  const auto dimmer = instances_->GetInstance(202);
  EXPECT_EQ(dimmer->InstanceID, 202);
  // ParentID is the instance this one is connected to, not its place in the object tree.
  EXPECT_EQ(dimmer->ParentID, 201);
  // {DIM} lists parent requirements and {IO} lists none, which is the difference NeedParent shows
  // between 202 and 200.
  EXPECT_TRUE(dimmer->NeedParent);
  EXPECT_EQ(dimmer->InstanceStatus, 7);
  ASSERT_TRUE(dimmer->LastChange.has_value());
  EXPECT_EQ(dimmer->LastChange->text(), "2024-01-01T00:00:00.000Z");
  // The record is held through a base type, so the cast checks that the reply was rebuilt as the
  // expected derived type. A wrong type or an empty pointer gives null, which the next line
  // catches.
  const auto* info = dynamic_cast<const UZELInstanceManager::TZELModuleInformation*>(dimmer->ModuleInfo.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ModuleID, "{DIM}");
  EXPECT_EQ(info->ModuleType, mtDevice);
  EXPECT_EQ(info->LibraryID, "{LIB-A}");
  const auto port = instances_->GetInstance(200);
  EXPECT_FALSE(port->NeedParent);
  // Only direct children are listed: 202 hangs below 201 and does not appear here.
  EXPECT_EQ(port->ChildrenIDs, TInstanceIDs{201});
  EXPECT_EQ(instances_->GetInstanceList(), (TInstanceIDs{200, 201, 202, 203}));
  // The second argument is the place in the object tree. The data puts Port under category 9, so
  // looking under 0 fails, while the spare dimmer, which has no "parent" entry, is found there.
  EXPECT_EQ(instances_->GetInstanceIDByName("Port", 9), 200);
  EXPECT_EQ(instances_->GetInstanceIDByName("Spare dimmer", 0), 203);
  EXPECT_EQ(faultOf([&] { instances_->GetInstanceIDByName("Port", 0); }), "instance 'Port' not found under #0");
  ASSERT_EQ(instances_->GetInstances({203, 200}).size(), 2u);
}

TEST_F(KernelSimModules, InstancesAreCreatedFromKnownModulesAndDeleted) {
  const std::uint16_t created = instances_->CreateInstance("{DIM}");
  // Created objects are numbered from 10000 up, well clear of the IDs in the data.
  EXPECT_EQ(created, 10000);
  EXPECT_EQ(instances_->GetInstance(created)->ParentID, 0);
  EXPECT_EQ(instances_->GetInstanceIDByName("Dimmer", 0), created);  // named after its module
  EXPECT_EQ(module(created)->GetStatusVariableID("ON"), 0);          // bound to no variable yet
  EXPECT_EQ(instances_->CreateInstanceEx("{IO}", 500), 500);
  // The new dimmer shows up beside the two from the data, in ascending order of ID.
  EXPECT_EQ(instances_->GetInstancesByModuleID("{DIM}"), (TInstanceIDs{202, 203, 10000}));
  EXPECT_EQ(instances_->GetInstancesByModuleID("{IO}"), (TInstanceIDs{200, 500}));
  // One ID space: an instance's ID is taken for every other kind of object.
  EXPECT_EQ(faultOf([&] { vars_->CreateVariableEx(vtBoolean, 500); }), "ID 500 is in use");
  // Variables and instances draw on the same counter: the dimmer took 10000, so this variable gets
  // 10001. Neither the explicit ID 500 nor the refused creation used up a number.
  EXPECT_EQ(vars_->CreateVariable(vtBoolean), 10001);
  EXPECT_EQ(faultOf([&] { instances_->CreateInstanceEx("{IO}", 100); }), "ID 100 is in use");
  // {CLOCK} is in the data, but its library is not loaded, so the module counts as missing.
  EXPECT_EQ(faultOf([&] { instances_->CreateInstance("{CLOCK}"); }), "module '{CLOCK}' does not exist");

  instances_->DeleteInstance(10000);
  EXPECT_FALSE(instances_->InstanceExists(10000));
  EXPECT_TRUE(instances_->InstanceExists(500));
  EXPECT_FALSE(instances_->InstanceExists(100));  // a variable is no instance
  EXPECT_EQ(faultOf([&] { instances_->CheckInstance(10000); }), "instance #10000 does not exist");
  // A refused deletion must leave the instance and its connections alone, which the last check
  // confirms for 201.
  EXPECT_EQ(faultOf([&] { instances_->DeleteInstance(201); }),
            "instance #201 cannot be deleted: instance #202 is connected to it");
  EXPECT_TRUE(instances_->InstanceExists(201));
}

// The data handler's links, step by step: what each step leaves as parents and children.
TEST_F(KernelSimModules, ConnectsAndDisconnectsParents) {
  // Created before the table because the rows use its ID. It starts without a parent.
  const std::uint16_t extra = instances_->CreateInstance("{GW}");  // 10000
  // The rows build on each other. Connecting 203 to 200 replaces its link to 201. Disconnecting
  // 201 cuts only its own link, so the extra gateway stays under 201 and its chain shrinks from
  // {201, 200} to {201}. Connecting by module then picks parents itself: both dimmers go to 200,
  // although the gateways would fit too. Connecting the gateways gives 201 its parent back and
  // leaves the extra one where it was, under 201.
  const struct {
    const char* step;
    std::function<void()> act;
    std::uint16_t instance;
    TInstanceIDs parents;  // nearest first
    TInstanceIDs children;
  } steps[] = {
      {"as loaded", [] {}, 202, {201, 200}, {}},
      {"connect the spare dimmer", [&] { links_->ConnectInstance(203, 201); }, 201, {200}, {202, 203}},
      {"reconnect it elsewhere", [&] { links_->ConnectInstance(203, 200); }, 203, {200}, {}},
      {"a gateway under a gateway", [&] { links_->ConnectInstance(extra, 201); }, extra, {201, 200}, {}},
      {"disconnect", [&] { links_->DisconnectInstance(201); }, extra, {201}, {}},
      {"disconnect the dimmers", [&] { instances_->DisconnectModuleInstances("{DIM}"); }, 200, {}, {}},
      {"connect the dimmers", [&] { instances_->ConnectModuleInstances("{DIM}"); }, 200, {}, {202, 203}},
      {"connect the gateways", [&] { instances_->ConnectModuleInstances("{GW}"); }, 201, {200}, {extra}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    // The whole chain upwards comes back, nearest parent first, while the children below are the
    // direct ones only.
    EXPECT_EQ(links_->GetInstanceParentIDs(s.instance), s.parents);
    EXPECT_EQ(links_->HasInstanceParent(s.instance), !s.parents.empty());
    // The single parent is the front of that chain, or 0 when there is none.
    EXPECT_EQ(links_->GetInstanceParentID(s.instance), s.parents.empty() ? 0 : s.parents.front());
    EXPECT_EQ(links_->GetInstanceChildrenIDs(s.instance), s.children);
    EXPECT_EQ(links_->HasInstanceChildren(s.instance), !s.children.empty());
    // The instance manager and the data handler are two services reporting the same link, so they
    // must not drift apart.
    EXPECT_EQ(instances_->GetInstance(s.instance)->ParentID, links_->GetInstanceParentID(s.instance));
  }
  EXPECT_EQ(faultOf([&] { links_->ConnectInstance(200, 201); }),
            "instance #200 cannot be connected to instance #201: its module does not accept that one's");
  // The modules would allow this, a gateway under a gateway, but the extra one already hangs below
  // 201. The link would close a loop, and a walk up the parents would never end.
  EXPECT_EQ(faultOf([&] { links_->ConnectInstance(201, extra); }),
            "instance #201 cannot be connected to instance #10000: that one is connected below it");
  // Neither refused connection may have touched the existing link.
  EXPECT_EQ(links_->GetInstanceParentID(201), 200);
}

// The module interface speaks for the instance named in the request's header.
TEST_F(KernelSimModules, TheModuleInterfaceNeedsAKnownInstance) {
  // The fault codes differ on purpose: a request without the header is incomplete in itself and
  // counts as the client's error, while an ID that is looked up and not found is a server fault.
  const struct {
    std::uint16_t instance;
    const char* fault;
    const char* code;
  } cases[] = {
      {0, "the request names no instance: its TIDHeader is not found", "SOAP-ENV:Client"},
      {999, "instance #999 does not exist", "SOAP-ENV:Server"},
      {100, "instance #100 does not exist", "SOAP-ENV:Server"},  // a variable
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instance);
    const auto m = module(c.instance);
    // Wrapping the calls lets one loop run operations with different parameters. Even
    // StatusVariableExists must fault here instead of answering false, because there is no
    // instance to ask about.
    const std::function<void()> calls[] = {
        [&] { m->GetStatusVariables(); }, [&] { m->StatusVariableExists("ON"); }, [&] { m->RequestAction("ON", true); },
        [&] { m->HasChanges(); },         [&] { m->DoSearching(false); },
    };
    for (const auto& call : calls) {
      // Keeps the exception itself, since faultOf would give only the text and the code is checked
      // too.
      const zel::FaultError e = expectError<zel::FaultError>(call);
      EXPECT_EQ(e.what(), std::string(c.fault));
      EXPECT_EQ(e.faultCode(), c.code);
    }
  }
  EXPECT_TRUE(module(200)->GetStatusVariableIDs().empty());
  // Lists the idents the module declares, in the order of the data. INFO is included although this
  // instance binds it to no variable.
  EXPECT_EQ(module(202)->GetStatusVariableIDs(), (TStringArray{"ON", "LEVEL", "NAME", "ANY", "INFO"}));
}

TEST_F(KernelSimModules, StatusVariablesAndTheirVariables) {
  const auto dimmer = module(202);
  const auto on = dimmer->GetStatusVariable("ON");
  EXPECT_EQ(on->VariableIdent, "ON");
  EXPECT_EQ(on->VariableName, "On");
  EXPECT_EQ(on->VariableType, vtBoolean);
  EXPECT_EQ(on->VariableID, 100);
  EXPECT_TRUE(on->VariableHasAction);
  // The profile is optional in the data, and the lines below dereference it.
  ASSERT_NE(on->VariableProfile, nullptr);
  ASSERT_EQ(on->VariableProfile->NamedValues.size(), 1u);
  EXPECT_EQ(on->VariableProfile->NamedValues[0]->Name_, "on");
  EXPECT_EQ(dimmer->GetStatusVariable("LEVEL")->VariableName, "LEVEL");  // the ident when no name is given
  const auto all = dimmer->GetStatusVariables();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[4]->VariableIdent, "INFO");
  EXPECT_FALSE(all[4]->VariableHasAction);
  EXPECT_TRUE(dimmer->StatusVariableExists("INFO"));
  // Idents are compared with regard to case.
  EXPECT_FALSE(dimmer->StatusVariableExists("info"));

  // Bindings round-trip; each instance keeps its own.
  const struct {
    // INFO starts unbound and gets 105, an integer like itself. ON moves from 100 to 103 and is
    // then unbound by 0, which is accepted as "no variable" and not looked up.
    const char* ident;
    std::uint16_t variable;
  } bindings[] = {{"INFO", 105}, {"ON", 103}, {"ON", 0}, {"LEVEL", 101}};
  for (const auto& b : bindings) {
    dimmer->SetStatusVariableID(b.ident, b.variable);
    EXPECT_EQ(dimmer->GetStatusVariableID(b.ident), b.variable) << b.ident;
    EXPECT_EQ(dimmer->GetStatusVariable(b.ident)->VariableID, b.variable) << b.ident;
  }
  EXPECT_EQ(module(203)->GetStatusVariableID("INFO"), 0);
  // INFO is declared as an integer and variable 100 is a boolean, so the types are compared when
  // binding and not first when writing.
  EXPECT_EQ(faultOf([&] { dimmer->SetStatusVariableID("INFO", 100); }),
            "variable #100 is of type vtBoolean, not vtInteger");
  EXPECT_EQ(faultOf([&] { dimmer->SetStatusVariableID("INFO", 999); }), "variable #999 does not exist");
  EXPECT_EQ(faultOf([&] { dimmer->GetStatusVariableID("NOPE"); }),
            "status variable 'NOPE' of instance #202 does not exist");
  // The refused bindings left the one made in the loop in place.
  EXPECT_EQ(dimmer->GetStatusVariableID("INFO"), 105);
}

// An action writes into the status variable's variable, which the variable manager reads.
TEST_F(KernelSimModules, ActionsWriteTheStatusVariable) {
  const auto dimmer = module(202);
  // Variable 100 starts as false, so the row writing true comes first to make a real change
  // visible. The string carries outer spaces and markup characters that must survive the trip
  // through XML. Variable 104 is a variant, so it is checked through its record instead of a typed
  // read.
  const struct {
    const char* ident;
    zel::Variant value;
    std::function<void()> check;
  } actions[] = {
      {"ON", true, [&] { EXPECT_TRUE(vars_->ReadVariableBoolean(100)); }},
      {"ON", false, [&] { EXPECT_FALSE(vars_->ReadVariableBoolean(100)); }},
      {"LEVEL", std::int32_t{-42}, [&] { EXPECT_EQ(vars_->ReadVariableInteger(101), -42); }},
      {"NAME", std::string(" <&> €"), [&] { EXPECT_EQ(vars_->ReadVariableString(102), " <&> €"); }},
      {"ANY", 2.5, [&] { EXPECT_EQ(vars_->GetVariable(104)->VariableValue->ValueVariant, zel::Variant(2.5)); }},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.ident);
    dimmer->RequestAction(a.ident, a.value);
    a.check();
  }
  // Points LEVEL at variable 105, whose writes the "faults" entry of the data refuses. This has to
  // wait until here, because the table above expects LEVEL to write into 101.
  dimmer->SetStatusVariableID("LEVEL", 105);
  // Each row meets a different obstacle. INFO also has no variable at this point, yet the fault
  // speaks of the missing action, so the action is checked first. The string "yes" is not turned
  // into a boolean.
  const struct {
    std::uint16_t instance;
    const char* ident;
    zel::Variant value;
    const char* fault;
  } refused[] = {
      {202, "INFO", std::int32_t{1}, "status variable 'INFO' of instance #202 has no action"},
      {203, "ON", true, "status variable 'ON' of instance #203 has no variable"},
      {202, "LEVEL", std::int32_t{1}, "write to variable #105 refused"},
      {202, "ON", std::string("yes"),
       "variable #100 cannot take the value (Value: expected true or false, got \"yes\")"},
      {202, "NOPE", true, "status variable 'NOPE' of instance #202 does not exist"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.fault);
    EXPECT_EQ(faultOf([&] { module(r.instance)->RequestAction(r.ident, r.value); }), r.fault);
  }
  // The refused actions changed nothing: 100 keeps the false written last and 105 the 1 from the
  // data.
  EXPECT_FALSE(vars_->ReadVariableBoolean(100));
  EXPECT_EQ(vars_->ReadVariableInteger(105), 1);
}

// Searching finds a device; choosing it is a change to the settings until it is applied, and
// applied settings last past a load only once saved.
TEST_F(KernelSimModules, SearchingAndSettings) {
  const auto dimmer = module(202);
  const auto port = module(200);
  EXPECT_TRUE(dimmer->SupportsSearching());
  EXPECT_FALSE(port->SupportsSearching());
  EXPECT_EQ(faultOf([&] { port->DoSearching(true); }), "instance #200 cannot search for devices");
  // Choosing a device needs a running search; the same call succeeds below once searching is on.
  EXPECT_EQ(faultOf([&] { dimmer->SelectDevice(5); }), "instance #202 is not searching");
  dimmer->DoSearching(true);
  EXPECT_TRUE(dimmer->IsSearching());
  // Searching is a state of one instance, not of its module: 203 is a dimmer as well and stays
  // idle.
  EXPECT_FALSE(module(203)->IsSearching());

  // Traces three layers of settings: chosen, applied and saved. HasChanges compares the chosen
  // with the applied. Selecting 5 is a change until it is reset or applied, and selecting 5 again
  // after applying it is none. Loading brings back the saved settings, which do not hold 5 yet, so
  // selecting it counts as a change once more. After apply and save, a load keeps 5, and only
  // device 6 is a change.
  const struct {
    const char* step;
    std::function<void()> act;
    bool changes;
  } steps[] = {
      {"select", [&] { dimmer->SelectDevice(5); }, true},
      {"reset", [&] { dimmer->ResetChanges(); }, false},
      {"select again", [&] { dimmer->SelectDevice(5); }, true},
      {"apply", [&] { dimmer->ApplyChanges(); }, false},
      {"select the applied one", [&] { dimmer->SelectDevice(5); }, false},
      {"load what was saved", [&] { dimmer->LoadSettings(); }, false},
      {"select after the load", [&] { dimmer->SelectDevice(5); }, true},
      {"apply and save", [&] { dimmer->ApplyChanges(), dimmer->SaveSettings(); }, false},
      {"load", [&] { dimmer->LoadSettings(); }, false},
      {"select the saved one", [&] { dimmer->SelectDevice(5); }, false},
      {"select another", [&] { dimmer->SelectDevice(6); }, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(dimmer->HasChanges(), s.changes);
  }
  // The settings too belong to one instance; the work on 202 did not reach 203.
  EXPECT_FALSE(module(203)->HasChanges());
  dimmer->DoSearching(false);
  EXPECT_FALSE(dimmer->IsSearching());
}

// Every write to a variable is a message to the sessions whose filter lets it through.
TEST_F(KernelSimModules, SessionsReceiveTheWritesTheirFilterLetsThrough) {
  // A filter entry is a pair of sender and message, with 0 standing for any. Both halves must
  // match: {100, 1002} names a sender that writes, but a different message, and so lets nothing
  // through. With no entries, an include filter passes nothing and an exclude filter passes
  // everything.
  const struct {
    const char* name;
    TFilterType type;
    std::vector<std::pair<std::int32_t, std::int32_t>> filter;
    std::vector<std::uint16_t> senders;
  } cases[] = {
      {"exclude nothing", ftExcludeFilter, {}, {100, 101, 100}},
      {"include nothing", ftIncludeFilter, {}, {}},
      {"include one sender", ftIncludeFilter, {{101, 0}}, {101}},
      {"include the message", ftIncludeFilter, {{0, 1001}}, {100, 101, 100}},
      {"include another message", ftIncludeFilter, {{100, 1002}}, {}},
      {"exclude one sender", ftExcludeFilter, {{100, 0}}, {101}},
      {"exclude two", ftExcludeFilter, {{100, 1001}, {101, 0}}, {}},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    // The sessions start before the writes below, since a session collects only what is posted
    // while it exists.
    ids.push_back(sessions_->StartSession(c.type));
    for (const auto& [sender, message] : c.filter) sessions_->AddSessionFilter(ids.back(), sender, message);
  }
  vars_->WriteVariableBoolean(100, true);
  // An action ends in a write to variable 101, so it posts a message just as a direct write does.
  // Together the writes give the senders 100, 101, 100.
  module(202)->RequestAction("LEVEL", std::int32_t{9});
  EXPECT_THROW(vars_->WriteVariableInteger(105, 2), zel::FaultError);  // refused: no message
  vars_->WriteVariableBoolean(100, true);                              // unchanged, still written
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(sessions_->IsSessionValid(ids[i]));
    const TZELMessages messages = sessions_->GetSessionMessages(ids[i]);
    std::vector<std::uint16_t> senders;
    for (const auto& m : messages) {
      senders.push_back(m->SenderID);
      EXPECT_EQ(m->Message_, 1001);
      EXPECT_TRUE(m->TimeStamp.has_value());
      // Both writes to 100 carry true and the one to 101 carries 9, so the sender is enough to
      // tell which value belongs to the message.
      EXPECT_EQ(m->Data, m->SenderID == 100 ? zel::Variant(true) : zel::Variant(std::int32_t{9}));
    }
    // Compares the order as well as the selection: messages come out in the order of the writes.
    EXPECT_EQ(senders, cases[i].senders);
    EXPECT_TRUE(sessions_->GetSessionMessages(ids[i]).empty());  // fetched once
  }
  EXPECT_NE(ids[0], ids[1]);
  sessions_->ClearSessionFilter(ids[5]);  // now excludes nothing
  vars_->WriteVariableBoolean(100, false);
  // This session excluded sender 100 until its filter was cleared, so a single message proves the
  // change.
  EXPECT_EQ(sessions_->GetSessionMessages(ids[5]).size(), 1u);
  // An unknown session gives false here, where fetching its messages or changing its filter would
  // be a fault.
  EXPECT_FALSE(sessions_->IsSessionValid("session-0"));
}

// A session never fetched keeps the latest messages up to its limit: the limit's worth all
// stay, one more pushes out the oldest.
TEST(MessageSessions, KeepTheLatestUpToTheLimit) {
  const std::size_t limit = zel::sim::MessageSessions::kQueueLimit;
  // Pins the number itself, so that a change of the limit does not go unnoticed by a test that
  // otherwise adapts to it.
  EXPECT_EQ(limit, 1000u);
  for (const std::size_t posted : {limit - 1, limit, limit + 1}) {
    SCOPED_TRACE(posted);
    zel::sim::MessageSessions sessions;
    const std::string id = sessions.start(ftExcludeFilter);
    for (std::size_t i = 0; i < posted; ++i) {
      TZELMessage m;
      // The sender doubles as a serial number, which shows later which messages were kept. The
      // counts used here stay far below the 16-bit limit.
      m.SenderID = static_cast<std::uint16_t>(i);
      m.Message_ = zel::sim::kVariableWritten;
      sessions.post(m);
    }
    const TZELMessages kept = sessions.take(id);
    ASSERT_EQ(kept.size(), std::min(posted, limit));
    // With 1001 posted and 1000 kept, the front must be number 1, as number 0 was pushed out, and
    // the back number 1000. With 999 or 1000 posted, the front is number 0.
    EXPECT_EQ(kept.front()->SenderID, posted - kept.size()) << "the oldest kept";
    EXPECT_EQ(kept.back()->SenderID, posted - 1) << "the latest kept";
  }
}

// A kernel started again takes no session of the one before for its own, though both count
// their sessions from 1.
TEST(SimMessageSessions, AKernelStartedAgainKnowsNoSessionOfTheOneBefore) {
  // Two stores side by side stand for the kernel before and after a restart.
  zel::sim::MessageSessions before;
  zel::sim::MessageSessions after;
  const std::string id = before.start(ftExcludeFilter);
  EXPECT_TRUE(before.valid(id));
  EXPECT_FALSE(after.valid(id));
  // Both IDs belong to the first session of their store, so the ID must hold more than the count.
  // The old ID must stay unknown even now that the new store has a first session of its own.
  EXPECT_NE(after.start(ftExcludeFilter), id);
  EXPECT_FALSE(after.valid(id));
}

TEST(SimMessageSessions, SwitchedOffEveryCallIsAFault) {
  zel::sim::MessageSessions sessions;
  // Started while sessions still work, so the faults below come from the switch and not from an
  // unknown ID.
  const std::string id = sessions.start(ftExcludeFilter);
  sessions.switchOff();
  // These calls reach the store directly, so the simulator's own Fault arrives here, not the
  // facade's FaultError. Even valid, which otherwise answers false for an unknown session, must
  // throw.
  const std::function<void()> calls[] = {
      [&] { sessions.start(ftIncludeFilter); },
      [&] { (void)sessions.valid(id); },
      [&] { sessions.addFilter(id, 0, 0); },
      [&] { sessions.clearFilter(id); },
      [&] { sessions.take(id); },
  };
  for (const auto& call : calls)
    EXPECT_STREQ(expectError<zel::sim::Fault>(call).what(), "message sessions are switched off");
}

TEST_F(KernelSimModules, FunctionListAndScriptThreads) {
  // Flattens each function to one line for comparing, such as "DIM_Set(InstanceID,Level,) #202
  // #203". The comma after the last parameter is part of this format.
  const auto names = [](const TZELPHPFunctions& functions) {
    std::vector<std::string> out;
    for (const auto& f : functions) {
      std::string line = f->FunctionName + "(";
      for (const auto& p : f->Parameters) line += p->Description + ",";
      line += ")";
      for (const auto& i : f->Instances) line += " #" + std::to_string(i->InstanceID);
      out.push_back(line);
    }
    return out;
  };
  // Instance 0 asks for everything: first the functions of the data's top level, which name no
  // instance, then those of modules with the instances they work on.
  EXPECT_EQ(names(engine_->GetFunctionList(0)),
            (std::vector<std::string>{"ZEL_Get(VariableID,)", "DIM_Set(InstanceID,Level,) #202 #203"}));
  // An instance's ID narrows both the functions and the instances named: ZEL_Get and #202 are
  // gone.
  EXPECT_EQ(names(engine_->GetFunctionList(203)), (std::vector<std::string>{"DIM_Set(InstanceID,Level,) #203"}));
  EXPECT_TRUE(engine_->GetFunctionList(200).empty());  // its module offers none
  const auto all = engine_->GetFunctionList(0);
  // A function described with a result has one here; one without, like DIM_Set, has a null pointer
  // instead of an empty record.
  ASSERT_NE(all[0]->Result, nullptr);
  EXPECT_EQ(all[0]->Result->Type_, vtVariant);
  EXPECT_EQ(all[0]->Parameters[0]->Type_, vtInteger);
  EXPECT_EQ(all[1]->Result, nullptr);
  EXPECT_EQ(faultOf([&] { engine_->GetFunctionList(999); }), "instance #999 does not exist");

  EXPECT_EQ(faultOf([&] { engine_->GetScriptThread(5); }), "script thread #5 does not exist");
  // Thread IDs are signed, and a negative one is reported as given.
  EXPECT_EQ(faultOf([&] { engine_->GetScriptThreads({-3}); }), "script thread #-3 does not exist");
  // An empty request looks nothing up and so cannot fail.
  EXPECT_TRUE(engine_->GetScriptThreads({}).empty());
  EXPECT_EQ(faultOf([&] { engine_->CheckScriptThread(5); }), "script thread #5 does not exist");  // the same text
}

TEST_F(KernelSimModules, FaultsNameWhatIsMissing) {
  // The rows can share one simulator because each call is refused. For operations that take two
  // IDs, there are rows with either one missing, so that both are known to be checked.
  const struct {
    std::function<void()> call;
    const char* fault;
  } cases[] = {
      {[&] { loader_->GetLibrary("{LIB-B}"); }, "library '{LIB-B}' does not exist"},  // not loaded
      {[&] { loader_->GetLibraryModules("{X}"); }, "library '{X}' does not exist"},
      {[&] { loader_->UnloadLibrary("{X}"); }, "library '{X}' does not exist"},
      {[&] { loader_->GetModule("{CLOCK}"); }, "module '{CLOCK}' does not exist"},
      {[&] {
         // One unknown ID fails the whole call, and the known ones before it are not returned.
         loader_->GetModules({"{IO}", "{X}"});
       },
       "module '{X}' does not exist"},
      {[&] { loader_->IsModuleCompatible("{IO}", "{X}"); }, "module '{X}' does not exist"},
      {[&] { loader_->GetCompatibleModules("{X}"); }, "module '{X}' does not exist"},
      {[&] { instances_->GetInstance(1); }, "instance #1 does not exist"},
      {[&] {
         instances_->GetInstances({200, 9});
       },
       "instance #9 does not exist"},  // a category
      {[&] { instances_->GetInstancesByModuleID("{X}"); }, "module '{X}' does not exist"},
      {[&] { instances_->ConnectModuleInstances("{X}"); }, "module '{X}' does not exist"},
      {[&] { instances_->IsInstanceCompatible(202, 1); }, "instance #1 does not exist"},
      {[&] { instances_->DeleteInstance(100); }, "instance #100 does not exist"},
      {[&] { links_->ConnectInstance(1, 200); }, "instance #1 does not exist"},
      {[&] { links_->ConnectInstance(202, 1); }, "instance #1 does not exist"},
      {[&] { links_->GetInstanceParentID(1); }, "instance #1 does not exist"},
      {[&] { links_->GetInstanceChildrenIDs(1); }, "instance #1 does not exist"},
      {[&] { sessions_->GetSessionMessages("x"); }, "session 'x' does not exist"},
      {[&] { sessions_->AddSessionFilter("x", 0, 0); }, "session 'x' does not exist"},
      {[&] { sessions_->ClearSessionFilter("x"); }, "session 'x' does not exist"},
  };
  for (const auto& c : cases) EXPECT_EQ(faultOf(c.call), c.fault);
}

// The built-in sample: a library whose switch instance's status variable is "Kitchen".
class KernelSimModulesSample : public KernelSimModules {
 protected:
  // The data has to go through the base constructor, because the simulator is built from it there.
  KernelSimModulesSample() : KernelSimModules(zel::sim::KernelSim::sampleData()) {}
};

TEST_F(KernelSimModulesSample, AnActionOnTheSwitchWritesKitchen) {
  EXPECT_EQ(loader_->GetLibraryList().size(), 1u);
  EXPECT_EQ(loader_->GetModuleList().size(), 2u);
  const TInstanceIDs ids = instances_->GetInstanceList();
  ASSERT_EQ(ids.size(), 2u);
  // Looked up by name, so the test does not depend on the IDs used in the sample.
  const std::uint16_t kitchen = vars_->GetVariableID("Kitchen");
  bool acted = false;
  for (const std::uint16_t id : ids)
    for (const auto& sv : module(id)->GetStatusVariables())
      if (sv->VariableID == kitchen && sv->VariableHasAction) {
        module(id)->RequestAction(sv->VariableIdent, true);
        acted = true;
      }
  // Needed beside the next check: if no instance offered a matching action, the loop would pass
  // silently, and Kitchen might have been true from the start.
  EXPECT_TRUE(acted);
  EXPECT_TRUE(vars_->ReadVariableBoolean(kitchen));
  EXPECT_FALSE(engine_->GetFunctionList(0).empty());
}

// What is wrong with the data file is named by its path.
TEST(KernelSimModulesData, ErrorsNameThePath) {
  // Paths count from 0, so libraries[1].id is the ID of the second library. References only look
  // backwards: a parent instance or a bound variable must be listed before the instance that uses
  // it, which also keeps loops out of the data. A module of a library that is not loaded is no
  // better than an unknown one.
  const struct {
    const char* data;
    const char* message;
  } cases[] = {
      {R"({"libraries": {}})", "libraries: expected an array"},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M", "type": "mtLamp"}]}]})",
       "libraries[0].modules[0].type: \"mtLamp\" names no enumerator of TZELModuleType"},
      {R"({"libraries": [{"id": "L"}, {"id": "L"}]})", "libraries[1].id: library 'L' appears twice"},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M"}]}, {"id": "K", "modules": [{"id": "M"}]}]})",
       "libraries[1].modules[0].id: module 'M' appears twice"},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M", "status_variables": [{"ident": "A"}]}]}]})",
       "libraries[0].modules[0].status_variables[0].type: "},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M", "status_variables":
            [{"ident": "A", "type": "vtBoolean"}, {"ident": "A", "type": "vtBoolean"}]}]}]})",
       "libraries[0].modules[0].status_variables[1].ident: 'A' appears twice"},
      {R"({"instances": [{"id": 5, "module": "M"}]})", "instances[0].module: no module 'M' of a loaded library"},
      {R"({"libraries": [{"id": "L", "loaded": false, "modules": [{"id": "M"}]}],
           "instances": [{"id": 5, "module": "M"}]})",
       "instances[0].module: no module 'M' of a loaded library"},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M"}]}],
           "instances": [{"id": 5, "module": "M"}, {"id": 5, "module": "M"}]})",
       "instances[1].id: 5 is in use"},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M"}]}],
           "instances": [{"id": 5, "module": "M", "connected_to": 6}]})",
       "instances[0].connected_to: no instance 6 is listed before it"},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M"}]}],
           "instances": [{"id": 5, "module": "M"}, {"id": 6, "module": "M", "connected_to": 5}]})",
       "instances[1].connected_to: its module does not accept instance 5 as its parent"},
      {R"({"libraries": [{"id": "L", "modules": [{"id": "M"}]}],
           "instances": [{"id": 5, "module": "M", "status_variables": {"X": 1}}]})",
       "instances[0].status_variables.X: module 'M' has no status variable 'X'"},
      {R"({"variables": [{"id": 1, "type": "vtInteger"}],
           "libraries": [{"id": "L", "modules": [{"id": "M",
             "status_variables": [{"ident": "S", "type": "vtBoolean"}]}]}],
           "instances": [{"id": 5, "module": "M", "status_variables": {"S": 1}}]})",
       "instances[0].status_variables.S: no variable 1 of type vtBoolean is listed before it"},
      {R"({"functions": [{"name": "F", "parameters": [{"type": "vtText"}]}]})",
       "functions[0].parameters[0].type: \"vtText\" names no enumerator of TZELVarType"},
      {R"({"functions": [{"parameters": []}]})", "functions[0].name: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // The constructor itself must throw, so faulty data never yields a running simulator.
    const zel::ConversionError e =
        expectError<zel::ConversionError>([&] { zel::sim::KernelSim sim(zel::Json::parse(c.data)); });
    // Checks only how the message begins, because some rows give just the path and leave the rest
    // of the text open. Searching backwards from position 0 can match nowhere but at the start.
    EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
  }
}

// A handler that needs the request's headers takes the call's context first; the dispatch
// hands it the TIDHeader the request carried.
static_assert(
    zel::sim::fitsOperation<&IZELModule::HasChanges, decltype([](const zel::sim::CallContext&) { return true; })>());
// The operation's own argument follows the context.
static_assert(
    zel::sim::fitsOperation<&IZELModule::SelectDevice, decltype([](const zel::sim::CallContext&, std::int32_t) {})>());
// A handler that takes the context but leaves out the device number must not fit, so such a
// mismatch is found at compile time.
static_assert(!zel::sim::fitsOperation<&IZELModule::SelectDevice, decltype([](const zel::sim::CallContext&) {})>());

TEST(KernelSimModulesContext, AHandlerSeesTheHeaderOfItsCall) {
  std::vector<zel::ReceivedHeader> headers;
  headers.push_back({zel::AnyValue(TIDHeader::soapType())});
  // The slot of a record type holds a unique_ptr to the record. The cast is unchecked and relies
  // on the value having been made from TIDHeader's own type just above.
  auto& slot = *static_cast<std::unique_ptr<TIDHeader>*>(headers.back().value.slot());
  slot = std::make_unique<TIDHeader>();
  // Above 32767, so an ID squeezed through a signed 16-bit value would not come back the same.
  slot->ID = 40000;
  std::vector<std::int32_t> seen;
  const auto handler = zel::sim::typedHandler<&IZELModule::SelectDevice>(
      [&seen](const zel::sim::CallContext& call, std::int32_t device) {
        const TIDHeader* h = call.header<TIDHeader>();
        // The header is looked up by type and may be absent; -1 records that case.
        seen.push_back(h != nullptr ? h->ID : -1);
        seen.push_back(device);
      });
  std::vector<zel::AnyValue> args;
  // Builds the arguments from the operation's own parameter list, so that the slot written below
  // has the type the handler reads.
  for (const zel::ParamInfo& p : IZELModule::Service().operations[ops::SelectDevice.row()].params)
    args.emplace_back(p.type());
  *static_cast<std::int32_t*>(args[0].slot()) = 7;
  handler(zel::sim::CallContext(headers), args, nullptr);
  handler(args, nullptr);  // no context: as a request without headers
  // Two entries per call: 40000 and 7 with the header, then -1 and 7 without it.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{40000, 7, -1, 7}));
}

}  // namespace
