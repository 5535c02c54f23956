// The typed interfaces behind the facade: every method reaches its own table entry with its
// arguments in the interface's order, and the module service names its instance in a header.
// Calls go to a loopback port where nothing listens: the request is complete (and seen by
// OnBeforeExecute) before the connection fails.
#include "ApiXml.h"
#include "ExpectError.h"
#include "FreePort.h"

#include "api/UZELDataHandler.h"
#include "api/UZELEventManager.h"
#include "api/UZELInstanceManager.h"
#include "api/UZELMediaManager.h"
#include "api/UZELModule.h"
#include "api/UZELModuleLoader.h"
#include "api/UZELObjectManager.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELTimerPool.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "kernel/UZELKernel.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Host and Port outlive a single test, so the fixture sets both again before each one. A port
// changed inside one test, such as 3773 below, therefore does not carry over into the next.
// Proxies have to be created in the test body, after SetUp has run.
class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::Host = "127.0.0.1";
    // Most tests here expect a TransportError, so a process that really answered on this port
    // would change their outcome.
    zel::Port = zeltest::freePort();
  }
};

// Every request a proxy builds, as "Operation" and the XML.
struct Recorder {
  // The two lists grow together, so one index describes one call: requests[0] is the XML that was
  // built for operations[0].
  std::vector<std::string> operations;
  std::vector<std::string> requests;
  void attach(zel::TZELRio& rio) {
    // The handler keeps a pointer to this Recorder, so the Recorder must stay where it is and stay
    // alive for as long as calls are made through the rio. A rio has one such handler, and
    // attaching another Recorder takes the place of this one.
    rio.OnBeforeExecute = [this](std::string_view op, std::string_view request) {
      // The views are copied into owned strings, because the tests read them after the call has
      // failed and its buffers may be gone. It has to be emplace_back: the std::string constructor
      // from a string_view is explicit, so push_back(op) would not compile.
      operations.emplace_back(op);
      requests.emplace_back(request);
    };
  }
};

// The parameter elements of a request as "Name=text".
std::vector<std::string> parameterTexts(const std::string& xml) {
  // Only an element's own text is shown. A parameter whose content sits in child elements or
  // behind a reference comes out with nothing after the equals sign, as in "IDs=".
  const apitest::Request request(xml);
  // This is EXPECT and not ASSERT because the fatal gtest macros return without a value, which
  // does not compile in a function that returns a vector.
  EXPECT_TRUE(request.ok());
  std::vector<std::string> out;
  for (const pugi::xml_node e : apitest::elements(request.operation()))
    out.push_back(std::string(e.name()) + "=" + e.text().get());
  return out;
}

// Looks only at what the proxy reports about itself. No operation is called, so nothing has to
// listen on the port.
TEST_F(Facade, ModuleProxyIsReachableByNameWithAnInstance) {
  // Replaces the port chosen by SetUp, so that the expected URL can be written as a literal. The
  // assignment has to come before the proxy is created.
  zel::Port = 3773;
  const auto rio = zel::CreateServiceProxy("IZELModule", 40000);
  ASSERT_NE(rio, nullptr);
  EXPECT_EQ(rio->endpoint().url, "http://127.0.0.1:3773/soap/IZELModule");
  EXPECT_EQ(rio->endpoint().path, "/soap/IZELModule");
  EXPECT_EQ(rio->instanceId(), 40000);
  // Compares addresses, not contents: the proxy must refer to the one table that
  // IZELModule::Service() returns, and an equal copy would fail.
  EXPECT_EQ(&rio->service(), &IZELModule::Service());
  // An unknown service name is reported by an exception and not by a null proxy.
  EXPECT_THROW(zel::CreateServiceProxy("IZELNoSuchService"), zel::UsageError);
}

// Sends two calls through one proxy and looks at the header of both, then repeats the check with
// an instance of 0, where there must be no header.
TEST_F(Facade, ModuleRequestsCarryExactlyOneInstanceHeader) {
  auto module = IZELModule::Bind(zel::CreateServiceProxy("IZELModule", 40000));
  Recorder seen;
  seen.attach(module->Rio());
  // A failed exchange puts the header back, so the second request carries it too.
  EXPECT_THROW(module->GetStatusVariableID("STATE"), zel::TransportError);
  // This operation has no parameters, while the first one has one. The parameter checks after the
  // loop can therefore tell the two requests apart and show that they were recorded in call order.
  EXPECT_THROW(module->ApplyChanges(), zel::TransportError);
  // Fatal, because requests[0] and requests[1] are read further down.
  ASSERT_EQ(seen.requests.size(), 2U);
  for (const std::string& xml : seen.requests) {
    const apitest::Request request(xml);
    ASSERT_TRUE(request.ok());
    ASSERT_TRUE(request.header());
    const auto blocks = apitest::elements(request.header());
    ASSERT_EQ(blocks.size(), 1U);
    // The prefix is the writer's free choice, so the block is identified by its local name here
    // and by its namespace on the next line.
    EXPECT_EQ(apitest::localOf(blocks[0].name()), "TIDHeader");
    EXPECT_EQ(apitest::namespaceOf(blocks[0]), "urn:UZELModuleTypes");
    const auto fields = apitest::elements(blocks[0]);
    ASSERT_EQ(fields.size(), 1U);
    // Compared with the complete element name, so this also requires the field to be written
    // without a prefix, unlike the block around it, which is looked up through localOf.
    EXPECT_STREQ(fields[0].name(), "ID");
    EXPECT_EQ(request.typeOf(fields[0]), "xsd:int");
    EXPECT_STREQ(fields[0].text().get(), "40000");
    EXPECT_EQ(apitest::namespaceOf(request.operation()), "urn:UZELTypes-IZELModule");
  }
  EXPECT_EQ(parameterTexts(seen.requests[0]), (std::vector<std::string>{"VariableIdent=STATE"}));
  EXPECT_TRUE(parameterTexts(seen.requests[1]).empty());

  // Instance 0 means that no instance is named. The request must then lack the header element
  // altogether, and a header holding an ID of 0 would be wrong.
  auto noInstance = IZELModule::Bind(zel::CreateServiceProxy("IZELModule", 0));
  Recorder plain;
  plain.attach(noInstance->Rio());
  EXPECT_THROW(noInstance->IsSearching(), zel::TransportError);
  ASSERT_EQ(plain.requests.size(), 1U);
  // header() gives a pugixml node, and a null node converts to false.
  EXPECT_FALSE(apitest::Request(plain.requests[0]).header());
}

// IZELModule is not among these services. The tests that need it create it by name, because it
// takes an instance number.
TEST_F(Facade, HoldsTwelveProxiesAtTheirEndpoints) {
  zel::TZELKernel kernel;
  // The pointers in this table own nothing. The kernel is declared before it and has to keep its
  // services alive until the loop has finished.
  const std::vector<std::pair<std::string_view, zel::IService*>> services{
      {"IZELSimpleKernel", kernel.GetSimpleKernel().get()},
      {"IZELModuleLoader", kernel.GetModuleLoader().get()},
      {"IZELObjectManager", kernel.GetObjectManager().get()},
      {"IZELInstanceManager", kernel.GetInstanceManager().get()},
      {"IZELVariableManager", kernel.GetVariableManager().get()},
      {"IZELScriptManager", kernel.GetScriptManager().get()},
      {"IZELEventManager", kernel.GetEventManager().get()},
      {"IZELMediaManager", kernel.GetMediaManager().get()},
      {"IZELScriptEngine", kernel.GetScriptEngine().get()},
      {"IZELDataHandler", kernel.GetDataHandler().get()},
      {"IZELTimerPool", kernel.GetTimerPool().get()},
      {"IZELSOAPServer", kernel.GetSOAPServer().get()},
  };
  for (const auto& [name, service] : services) {
    // Fatal, because the next lines call through the pointer. The name is printed since the loop
    // gives no other hint of which getter returned null.
    ASSERT_NE(service, nullptr) << name;
    EXPECT_EQ(service->Rio().service().name, name);
    EXPECT_EQ(service->Rio().endpoint().path, "/soap/" + std::string(name));
    // These services address the kernel itself, so none of them is bound to an instance, and by
    // the rule checked above their requests need no header.
    EXPECT_EQ(service->Rio().instanceId(), 0);
  }
}

// Each typed method with zero arguments: a method whose arguments or result disagree with its
// table entry fails with a logic error before any request is built.
struct Calls {
  // Borrowed from the smart pointers held by the test. Those, and the locals that the lambdas
  // capture by reference, must outlive the table.
  zel::IService* service;
  // Each name is the operation that the call next to it should send. The two are written
  // separately on purpose: if a typed method is tied to another entry, the recorded name differs
  // from the one given here.
  std::vector<std::pair<std::string_view, std::function<void()>>> calls;
};

TEST_F(Facade, EveryMethodReachesItsOwnTableEntry) {
  zel::TZELKernel kernel;
  // The instance number has no influence on the result, since this test compares operation names
  // and never looks at the header.
  auto module = IZELModule::Bind(zel::CreateServiceProxy("IZELModule", 1));
  const auto ok = kernel.GetObjectManager();
  const auto im = kernel.GetInstanceManager();
  const auto dh = kernel.GetDataHandler();
  const auto ml = kernel.GetModuleLoader();
  const auto em = kernel.GetEventManager();
  const auto mm = kernel.GetMediaManager();
  const auto tp = kernel.GetTimerPool();
  const auto ss = kernel.GetSOAPServer();
  const auto sk = kernel.GetSimpleKernel();
  const auto vm = kernel.GetVariableManager();
  const auto sm = kernel.GetScriptManager();
  const auto se = kernel.GetScriptEngine();
  const std::string s;
  const std::optional<zel::DateTime> when;
  const zel::Variant nothing;
  const std::vector<std::uint16_t> ids;
  const TStringArray texts;

  // Inside one service the calls must follow the order of its operation table, as the comparison
  // below is by position. The order of the services among themselves does not matter in this test.
  const std::vector<Calls> all{
      {module.get(),
       {{"StatusVariableExists", [&] { module->StatusVariableExists(s); }},
        {"GetStatusVariable", [&] { module->GetStatusVariable(s); }},
        {"GetStatusVariables", [&] { module->GetStatusVariables(); }},
        {"GetStatusVariableIDs", [&] { module->GetStatusVariableIDs(); }},
        {"GetStatusVariableID", [&] { module->GetStatusVariableID(s); }},
        {"SetStatusVariableID", [&] { module->SetStatusVariableID(s, 0); }},
        {"RequestAction", [&] { module->RequestAction(s, nothing); }},
        {"SupportsSearching", [&] { module->SupportsSearching(); }},
        {"DoSearching", [&] { module->DoSearching(false); }},
        {"SelectDevice", [&] { module->SelectDevice(0); }},
        {"IsSearching", [&] { module->IsSearching(); }},
        {"LoadSettings", [&] { module->LoadSettings(); }},
        {"SaveSettings", [&] { module->SaveSettings(); }},
        {"HasChanges", [&] { module->HasChanges(); }},
        {"ResetChanges", [&] { module->ResetChanges(); }},
        {"ApplyChanges", [&] { module->ApplyChanges(); }}}},
      {im.get(),
       {{"CreateInstance", [&] { im->CreateInstance(s); }},
        {"CreateInstanceEx", [&] { im->CreateInstanceEx(s, 0); }},
        {"DeleteInstance", [&] { im->DeleteInstance(0); }},
        {"ConnectModuleInstances", [&] { im->ConnectModuleInstances(s); }},
        {"DisconnectModuleInstances", [&] { im->DisconnectModuleInstances(s); }},
        {"InstanceExists", [&] { im->InstanceExists(0); }},
        {"CheckInstance", [&] { im->CheckInstance(0); }},
        {"GetInstance", [&] { im->GetInstance(0); }},
        {"GetInstances", [&] { im->GetInstances(ids); }},
        {"GetInstanceList", [&] { im->GetInstanceList(); }},
        {"GetInstanceIDByName", [&] { im->GetInstanceIDByName(s, 0); }},
        {"GetInstancesByModuleID", [&] { im->GetInstancesByModuleID(s); }},
        {"IsInstanceCompatible", [&] { im->IsInstanceCompatible(0, 0); }},
        {"GetCompatibleInstances", [&] { im->GetCompatibleInstances(0); }}}},
      {sk.get(),
       {{"GetKernelVersion", [&] { sk->GetKernelVersion(); }},
        {"LogMessage", [&] { sk->LogMessage(0, 0, s, s); }},
        {"GetKernelDir", [&] { sk->GetKernelDir(); }},
        {"GetKernelRunlevel", [&] { sk->GetKernelRunlevel(); }},
        {"GetKernelTicktime", [&] { sk->GetKernelTicktime(); }},
        {"GetLicensee", [&] { sk->GetLicensee(); }},
        {"GetLiveUpdateVersion", [&] { sk->GetLiveUpdateVersion(); }}}},
      {dh.get(),
       {{"ConnectInstance", [&] { dh->ConnectInstance(0, 0); }},
        {"DisconnectInstance", [&] { dh->DisconnectInstance(0); }},
        {"HasInstanceParent", [&] { dh->HasInstanceParent(0); }},
        {"GetInstanceParentID", [&] { dh->GetInstanceParentID(0); }},
        {"GetInstanceParentIDs", [&] { dh->GetInstanceParentIDs(0); }},
        {"HasInstanceChildren", [&] { dh->HasInstanceChildren(0); }},
        {"GetInstanceChildrenIDs", [&] { dh->GetInstanceChildrenIDs(0); }}}},
      {sm.get(),
       {{"CreateScript", [&] { sm->CreateScript(stPHPScript); }},
        {"CreateScriptEx", [&] { sm->CreateScriptEx(stPHPScript, 0); }},
        {"DeleteScript", [&] { sm->DeleteScript(0, false); }},
        {"SetScriptFile", [&] { sm->SetScriptFile(0, s); }},
        {"GetScriptID", [&] { sm->GetScriptID(s); }},
        {"ScriptExists", [&] { sm->ScriptExists(0); }},
        {"CheckScript", [&] { sm->CheckScript(0); }},
        {"GetScript", [&] { sm->GetScript(0); }},
        {"GetScripts", [&] { sm->GetScripts(ids); }},
        {"GetScriptList", [&] { sm->GetScriptList(); }},
        {"GetScriptIDByName", [&] { sm->GetScriptIDByName(s, 0); }},
        {"GetScriptIDByFile", [&] { sm->GetScriptIDByFile(s); }}}},
      {se.get(),
       {{"GetFunctionList", [&] { se->GetFunctionList(0); }},
        {"ScriptThreadExists", [&] { se->ScriptThreadExists(0); }},
        {"CheckScriptThread", [&] { se->CheckScriptThread(0); }},
        {"GetScriptThread", [&] { se->GetScriptThread(0); }},
        {"GetScriptThreads", [&] { se->GetScriptThreads({}); }},
        {"GetScriptThreadList", [&] { se->GetScriptThreadList(); }},
        {"ExecuteScript", [&] { se->ExecuteScript(0, true); }},
        {"ExecuteFile", [&] { se->ExecuteFile(s, true); }},
        {"ExecuteText", [&] { se->ExecuteText(s, true); }},
        {"ExecuteScriptEx",
         [&] {
           // The in-out record starts out null. The call is still expected to get as far as the
           // connection, so a null record must be accepted when the request is built.
           std::unique_ptr<TZELExecuteInfo> info;
           se->ExecuteScriptEx(0, s, true, info);
         }},
        {"ExecuteFileEx",
         [&] {
           std::unique_ptr<TZELExecuteInfo> info;
           se->ExecuteFileEx(s, s, true, info);
         }},
        {"ExecuteTextEx",
         [&] {
           std::unique_ptr<TZELExecuteInfo> info;
           se->ExecuteTextEx(s, s, true, info);
         }}}},
      {ml.get(),
       {{"LoadLibraries", [&] { ml->LoadLibraries(); }},
        {"UnloadLibraries", [&] { ml->UnloadLibraries(); }},
        {"LoadLibrary", [&] { ml->LoadLibrary(s); }},
        {"UnloadLibrary", [&] { ml->UnloadLibrary(s); }},
        {"LibraryExists", [&] { ml->LibraryExists(s); }},
        {"GetLibrary", [&] { ml->GetLibrary(s); }},
        {"GetLibraries", [&] { ml->GetLibraries(texts); }},
        {"GetLibraryList", [&] { ml->GetLibraryList(); }},
        {"GetLibraryModules", [&] { ml->GetLibraryModules(s); }},
        {"ModuleExists", [&] { ml->ModuleExists(s); }},
        {"GetModule", [&] { ml->GetModule(s); }},
        {"GetModules", [&] { ml->GetModules(texts); }},
        {"GetModuleList", [&] { ml->GetModuleList(); }},
        {"IsModuleCompatible", [&] { ml->IsModuleCompatible(s, s); }},
        {"GetCompatibleModules", [&] { ml->GetCompatibleModules(s); }}}},
      {ok.get(),
       {{"RegisterNewObject", [&] { ok->RegisterNewObject(otCategory, false); }},
        {"RegisterObject", [&] { ok->RegisterObject(otCategory); }},
        {"RegisterObjectEx", [&] { ok->RegisterObjectEx(otCategory, 0); }},
        {"UnregisterObject", [&] { ok->UnregisterObject(0); }},
        {"CreateCategory", [&] { ok->CreateCategory(); }},
        {"CreateCategoryEx", [&] { ok->CreateCategoryEx(0); }},
        {"DeleteCategory", [&] { ok->DeleteCategory(0); }},
        {"CategoryExists", [&] { ok->CategoryExists(0); }},
        {"CheckCategory", [&] { ok->CheckCategory(0); }},
        {"GetCategoryList", [&] { ok->GetCategoryList(); }},
        {"GetCategoryIDByName", [&] { ok->GetCategoryIDByName(s, 0); }},
        {"SetParent", [&] { ok->SetParent(0, 0); }},
        {"SetName", [&] { ok->SetName(0, s); }},
        {"SetInfo", [&] { ok->SetInfo(0, s); }},
        {"SetSummary", [&] { ok->SetSummary(0, s); }},
        {"SetPosition", [&] { ok->SetPosition(0, 0); }},
        {"HasFlag", [&] { ok->HasFlag(0, 0); }},
        {"SetFlag", [&] { ok->SetFlag(0, 0, false); }},
        {"ObjectExists", [&] { ok->ObjectExists(0); }},
        {"CheckObject", [&] { ok->CheckObject(0); }},
        {"GetObject", [&] { ok->GetObject(0); }},
        {"GetObjects", [&] { ok->GetObjects(ids); }},
        {"GetObjectList", [&] { ok->GetObjectList(); }},
        {"GetObjectIDByName", [&] { ok->GetObjectIDByName(s, 0); }},
        {"GetObjectIDByNameEx", [&] { ok->GetObjectIDByNameEx(s, 0, otCategory); }},
        {"HasChildren", [&] { ok->HasChildren(0); }},
        {"IsChild", [&] { ok->IsChild(0, 0, false); }},
        {"GetChildrenIDs", [&] { ok->GetChildrenIDs(0); }},
        {"IsPersistent", [&] { ok->IsPersistent(0); }},
        {"GetName", [&] { ok->GetName(0); }},
        {"GetLocation", [&] { ok->GetLocation(0); }},
        {"GetLocations", [&] { ok->GetLocations(ids); }}}},
      {vm.get(),
       {{"CreateVariable", [&] { vm->CreateVariable(vtBoolean); }},
        {"CreateVariableEx", [&] { vm->CreateVariableEx(vtBoolean, 0); }},
        {"DeleteVariable", [&] { vm->DeleteVariable(0); }},
        {"SetVariableUseCustomProfile", [&] { vm->SetVariableUseCustomProfile(0, false); }},
        {"SetVariableCustomProfile", [&] { vm->SetVariableCustomProfile(0, nullptr); }},
        {"ReadVariableBoolean", [&] { vm->ReadVariableBoolean(0); }},
        {"WriteVariableBoolean", [&] { vm->WriteVariableBoolean(0, false); }},
        {"ReadVariableInteger", [&] { vm->ReadVariableInteger(0); }},
        {"WriteVariableInteger", [&] { vm->WriteVariableInteger(0, 0); }},
        {"ReadVariableFloat", [&] { vm->ReadVariableFloat(0); }},
        {"WriteVariableFloat", [&] { vm->WriteVariableFloat(0, 0); }},
        {"ReadVariableString", [&] { vm->ReadVariableString(0); }},
        {"WriteVariableString", [&] { vm->WriteVariableString(0, s); }},
        {"ReadVariableStringEx",
         [&] {
           // Base64Encoded is an in-out parameter here, so the call needs a variable to write back
           // to. WriteVariableStringEx below only sends the flag and can take a literal.
           bool base64 = false;
           vm->ReadVariableStringEx(0, base64);
         }},
        {"WriteVariableStringEx", [&] { vm->WriteVariableStringEx(0, s, false); }},
        {"GetVariableID", [&] { vm->GetVariableID(s); }},
        {"VariableExists", [&] { vm->VariableExists(0); }},
        {"CheckVariable", [&] { vm->CheckVariable(0); }},
        {"GetVariable", [&] { vm->GetVariable(0); }},
        {"GetVariables", [&] { vm->GetVariables(ids); }},
        {"GetVariableList", [&] { vm->GetVariableList(); }},
        {"GetVariableIDByName", [&] { vm->GetVariableIDByName(s, 0); }}}},
      {em.get(),
       {{"CreateEvent", [&] { em->CreateEvent(etTrigger); }},
        {"CreateEventEx", [&] { em->CreateEventEx(etTrigger, 0); }},
        {"DeleteEvent", [&] { em->DeleteEvent(0); }},
        {"SetEventActive", [&] { em->SetEventActive(0, false); }},
        {"SetEventLimit", [&] { em->SetEventLimit(0, 0); }},
        {"SetEventTrigger", [&] { em->SetEventTrigger(0, evtOnUpdate, 0); }},
        {"SetEventTriggerValue", [&] { em->SetEventTriggerValue(0, nothing); }},
        {"SetEventTriggerSubsequentExecution", [&] { em->SetEventTriggerSubsequentExecution(0, false); }},
        {"SetEventCyclic", [&] { em->SetEventCyclic(0, cdtNone, 0, 0, 0, cttOnce, 0); }},
        {"SetEventCyclicDateBounds", [&] { em->SetEventCyclicDateBounds(0, when, when); }},
        {"SetEventCyclicTimeBounds", [&] { em->SetEventCyclicTimeBounds(0, when, when); }},
        {"SetEventScript", [&] { em->SetEventScript(0, 0); }},
        {"EventExists", [&] { em->EventExists(0); }},
        {"CheckEvent", [&] { em->CheckEvent(0); }},
        {"GetEvent", [&] { em->GetEvent(0); }},
        {"GetEvents", [&] { em->GetEvents(ids); }},
        {"GetEventList", [&] { em->GetEventList(); }},
        {"GetEventIDByName", [&] { em->GetEventIDByName(s, 0); }},
        {"GetVariableEventList", [&] { em->GetVariableEventList(0); }},
        {"GetScriptEventList", [&] { em->GetScriptEventList(0); }}}},
      {mm.get(),
       {{"CreateMedia", [&] { mm->CreateMedia(mtForm); }},
        {"CreateMediaEx", [&] { mm->CreateMediaEx(mtForm, 0); }},
        {"DeleteMedia", [&] { mm->DeleteMedia(0, false); }},
        {"SetMediaFile", [&] { mm->SetMediaFile(0, s, false); }},
        {"GetMediaID", [&] { mm->GetMediaID(s); }},
        {"MediaExists", [&] { mm->MediaExists(0); }},
        {"CheckMedia", [&] { mm->CheckMedia(0); }},
        {"GetMedia", [&] { mm->GetMedia(0); }},
        {"GetMedias", [&] { mm->GetMedias(ids); }},
        {"GetMediaList", [&] { mm->GetMediaList(); }},
        {"GetMediaListByType", [&] { mm->GetMediaListByType(mtForm); }},
        {"GetMediaIDByName", [&] { mm->GetMediaIDByName(s, 0); }},
        {"GetMediaIDByFile", [&] { mm->GetMediaIDByFile(s); }},
        {"SendMediaEvent", [&] { mm->SendMediaEvent(0); }},
        {"SendMediaEventEx", [&] { mm->SendMediaEventEx(0, s); }}}},
      {tp.get(),
       {{"TimerExists", [&] { tp->TimerExists(0); }},
        {"CheckTimer", [&] { tp->CheckTimer(0); }},
        {"GetTimer", [&] { tp->GetTimer(0); }},
        {"GetTimers", [&] { tp->GetTimers(ids); }},
        {"GetTimerList", [&] { tp->GetTimerList(); }}}},
      {ss.get(),
       {{"IsSessionValid", [&] { ss->IsSessionValid(s); }},
        {"StartSession", [&] { ss->StartSession(ftIncludeFilter); }},
        {"AddSessionFilter", [&] { ss->AddSessionFilter(s, 0, 0); }},
        {"ClearSessionFilter", [&] { ss->ClearSessionFilter(s); }},
        {"GetSessionMessages", [&] { ss->GetSessionMessages(s); }}}},
  };

  std::size_t total = 0;
  for (const Calls& c : all) {
    const zel::ServiceInfo& service = c.service->Rio().service();
    // All services run through the same lines, so the trace is what names the service in a failure
    // message.
    SCOPED_TRACE(std::string(service.name));
    Recorder seen;
    seen.attach(c.service->Rio());
    // Filled in step with the calls, so it holds the names in exactly the order in which the
    // recorder should have seen them.
    std::vector<std::string> expected;
    for (const auto& [operation, call] : c.calls) {
      expected.emplace_back(operation);
      // A TransportError shows that the arguments passed the table's checks and that only the
      // connection failed. Any other exception, or none at all, is reported together with the
      // operation's name.
      EXPECT_THROW(call(), zel::TransportError) << operation;
    }
    // Each method sent its own operation, and every operation of the service has a method.
    EXPECT_EQ(seen.operations, expected);
    // The list of calls above is written by hand and may fall behind. Comparing it with the
    // service's own table exposes an operation that was added there without a call here, and also
    // one listed in the wrong place.
    std::vector<std::string> tableOrder;
    for (const zel::OperationInfo& op : service.operations) tableOrder.emplace_back(op.name);
    EXPECT_EQ(tableOrder, expected);
    total += c.calls.size();
  }
  // The sum over the table above, in its order: 16 + 14 + 7 + 7 + 12 + 12 + 15 + 32 + 22 + 20 + 15
  // + 5 + 5. It notices a service missing as a whole, which the comparisons made per service
  // cannot see. Change it together with the lists.
  EXPECT_EQ(total, 182U);
}

// Methods whose parameters share a type: the values reach the wire in the interface's order.
TEST_F(Facade, ArgumentsTravelInTheInterfacesOrder) {
  zel::TZELKernel kernel;
  auto module = IZELModule::Bind(zel::CreateServiceProxy("IZELModule", 7));
  struct Case {
    zel::IService* service;
    std::function<void()> call;
    // The complete parameter list in the form parameterTexts produces. Whole vectors are compared,
    // so a missing or an additional parameter fails as surely as two that changed places.
    std::vector<std::string> elements;
  };
  // The two bounds differ, since equal ones would hide a swap. They are written in just the form
  // in which they are expected on the wire, with a Z and no fraction, because the comparison is
  // made on text.
  const auto from = zel::DateTime::parse("2024-01-01T00:00:00Z");
  const auto to = zel::DateTime::parse("2024-12-31T23:59:59Z");
  const auto ok = kernel.GetObjectManager();
  const auto im = kernel.GetInstanceManager();
  const auto dh = kernel.GetDataHandler();
  const auto ml = kernel.GetModuleLoader();
  const auto em = kernel.GetEventManager();
  const auto mm = kernel.GetMediaManager();
  const auto ss = kernel.GetSOAPServer();
  // Neighbouring parameters of one type get different values, so a swap becomes visible: if
  // IsChild(1, 2, true) mixed up its first two arguments, the result would be "ID=2", "Parent=1".
  // The names are those on the wire, so a parameter declared as Name_ appears as Name.
  // Enumerations appear by enumerator name, not by number.
  const std::vector<Case> cases{
      {ok.get(), [&] { ok->IsChild(1, 2, true); }, {"ID=1", "Parent=2", "Recursive=true"}},
      {ok.get(), [&] { ok->SetParent(10, 20); }, {"ID=10", "ParentID=20"}},
      {ok.get(), [&] { ok->SetName(10, "Hall"); }, {"ID=10", "Name=Hall"}},
      {ok.get(),
       [&] { ok->GetObjectIDByNameEx("Hall", 7, otEvent); },
       {"Name=Hall", "ParentID=7", "ObjectType=otEvent"}},
      {ok.get(), [&] { ok->SetFlag(3, 255, false); }, {"ID=3", "Flag=255", "Value=false"}},
      {ok.get(),
       [&] {
         // The ids are not part of the element's own text, so this case proves the name of the
         // parameter only. The two values could be anything.
         ok->GetLocations({40000, 1});
       },
       {"IDs="}},
      {im.get(), [&] { im->IsInstanceCompatible(11, 12); }, {"InstanceID=11", "ParentInstanceID=12"}},
      {im.get(), [&] { im->CreateInstanceEx("{M}", 40000); }, {"ModuleID={M}", "InstanceID=40000"}},
      {im.get(), [&] { im->GetInstanceIDByName("Lamp", 9); }, {"Name=Lamp", "ParentID=9"}},
      {dh.get(), [&] { dh->ConnectInstance(21, 22); }, {"InstanceID=21", "ParentID=22"}},
      {ml.get(), [&] { ml->IsModuleCompatible("{A}", "{B}"); }, {"ModuleID={A}", "ParentModuleID={B}"}},
      {module.get(), [&] { module->SetStatusVariableID("IDENT", 65535); }, {"VariableIdent=IDENT", "VariableID=65535"}},
      {module.get(),
       [&] { module->RequestAction("IDENT", zel::Variant(std::int32_t{5})); },
       {"VariableIdent=IDENT", "Value=5"}},
      {em.get(),
       [&] { em->SetEventCyclic(1, cdtMonth, 2, 3, 4, cttMinute, 5); },
       {"EventID=1", "DateType=cdtMonth", "DateValue=2", "DateDay=3", "DateDayValue=4", "TimeType=cttMinute",
        "TimeValue=5"}},
      {em.get(),
       [&] { em->SetEventTrigger(1, evtOnValue, 2); },
       {"EventID=1", "TriggerType=evtOnValue", "TriggerVariable=2"}},
      {em.get(),
       [&] { em->SetEventCyclicDateBounds(1, from, to); },
       {"EventID=1", "FromDate=2024-01-01T00:00:00Z", "ToDate=2024-12-31T23:59:59Z"}},
      {em.get(),
       [&] { em->SetEventCyclicTimeBounds(1, from, to); },
       {"EventID=1", "FromTime=2024-01-01T00:00:00Z", "ToTime=2024-12-31T23:59:59Z"}},
      {em.get(), [&] { em->SetEventScript(1, 2); }, {"EventID=1", "EventScriptID=2"}},
      {em.get(), [&] { em->SetEventLimit(1, -5); }, {"EventID=1", "Count=-5"}},
      {em.get(), [&] { em->GetEventIDByName("Alarm", 4); }, {"Name=Alarm", "ParentID=4"}},
      {mm.get(), [&] { mm->SetMediaFile(4, "a.png", true); }, {"MediaID=4", "MediaFile=a.png", "FileMustExist=true"}},
      {mm.get(), [&] { mm->CreateMediaEx(mtSound, 9); }, {"MediaType=mtSound", "MediaID=9"}},
      {mm.get(), [&] { mm->SendMediaEventEx(4, "play"); }, {"MediaID=4", "Action=play"}},
      {mm.get(), [&] { mm->GetMediaIDByName("Bell", 3); }, {"Name=Bell", "ParentID=3"}},
      {ss.get(), [&] { ss->AddSessionFilter("S", -1, 10503); }, {"SessionID=S", "SenderID=-1", "Message=10503"}},
      {ss.get(), [&] { ss->StartSession(ftExcludeFilter); }, {"FilterType=ftExcludeFilter"}},
  };
  for (const Case& c : cases) {
    // Several cases share one service, whose handler still refers to the Recorder of an earlier
    // round. The new one must be attached before the call is made.
    Recorder seen;
    seen.attach(c.service->Rio());
    EXPECT_THROW(c.call(), zel::TransportError);
    // Fatal, because the first entry of both lists is read next. It also shows that one call
    // builds one request and is not repeated after the failed connection.
    ASSERT_EQ(seen.requests.size(), 1U);
    // The operation's name is known only once the call has been recorded, so the trace cannot be
    // set any earlier in the round.
    SCOPED_TRACE(seen.operations[0]);
    EXPECT_EQ(parameterTexts(seen.requests[0]), c.elements);
  }
}

}  // namespace

namespace {

// A service whose wait flag names a parameter that is not boolean.
class IBadWaitFlag {
 public:
  virtual ~IBadWaitFlag() = default;
  // Nothing implements or calls this method. The handle below needs only its address and its
  // signature, and a pure virtual function provides both.
  virtual void Run(std::int32_t A) = 0;
};
// This compiles on purpose. The handle accepts the name of any parameter as its wait flag, here
// that of a 32-bit integer, and the type is checked only when the service is put together at run
// time.
constexpr zel::Op<&IBadWaitFlag::Run> kRunWaitingOnANumber{.name = "Run", .params = {"A"}, .waitsWhen = "A"};

}  // namespace

// The unnamed namespace has to be closed before this point, because a specialisation must be
// declared in a namespace that encloses the template. It must also come before the first use of
// OperationsOf for this interface, which is in the test below.
template <>
struct zel::OperationsOf<IBadWaitFlag> : zel::OperationList<kRunWaitingOnANumber> {};

// What the library refuses to do is a kind of zel::Error of its own, before anything is sent:
// never a standard exception that a caller would take for an unreadable answer.
TEST(LibraryErrors, CallsTheLibraryCannotMakeAreUsageErrors) {
  zel::TZELRio rio(&IZELSimpleKernel::Service, 0);
  // The proxy gets a complete URL, so a refusal cannot be put down to a missing address.
  rio.SetURL("http://127.0.0.1:1/soap/IZELSimpleKernel");
  // Checks the error twice, by its C++ type and by the name that kind() reports. The text in what
  // serves only to label a failure.
  const auto expectUsage = [](const std::function<void()>& f, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_STREQ(zeltest::expectError<zel::UsageError>(f).kind(), "UsageError");
  };
  // The operation belongs to the variable manager, while the proxy is bound to IZELSimpleKernel.
  // The handle itself is well formed and the line compiles, so the mismatch has to be found when
  // the call is made.
  expectUsage([&] { rio.call(ops::GetVariableList); }, "an operation of another service");
  // The cast to void states that the built service is not wanted, as only the exception matters.
  expectUsage([] { (void)zel::ServiceBuilder("ITest").operations<IBadWaitFlag>().build(); },
              "a wait flag that is not boolean");
}
