// The facade: endpoints from the Host and Port settings or given in code, the host check,
// accessors in slot order, and services that outlive the facade.
#include "ClientTestSupport.h"

#include "api/UZELDataHandler.h"
#include "api/UZELEventManager.h"
#include "api/UZELInstanceManager.h"
#include "api/UZELMediaManager.h"
#include "api/UZELModuleLoader.h"
#include "api/UZELObjectManager.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELTimerPool.h"
#include "api/UZELVariableManager.h"
#include "kernel/UZELKernel.h"

#include <chrono>
#include <optional>
#include <vector>

namespace zeltest {
namespace {

// The URL is put together from scheme, host, port, the fixed "/soap/" and the service name; host,
// port and path are compared one by one as well, so a wrong split of a correct URL shows too. With
// no instance given, the id is 0.
TEST(KernelFacade, EndpointFromHostAndPort) {
  Settings s("127.0.0.1", 3773);
  const auto rio = zel::CreateServiceProxy("IZELVariableManager");
  EXPECT_EQ(rio->endpoint().url, "http://127.0.0.1:3773/soap/IZELVariableManager");
  EXPECT_EQ(rio->endpoint().host, "127.0.0.1");
  EXPECT_EQ(rio->endpoint().port, 3773);
  EXPECT_EQ(rio->endpoint().path, "/soap/IZELVariableManager");
  EXPECT_EQ(rio->instanceId(), 0);
}

TEST(KernelFacade, HostThatIsNoPlainHostIsRejected) {
  // The entry ending in '#' shows the danger: pasted in, it would call the script engine's path,
  // and the port and the intended service path would become a fragment. Others bring a user part,
  // a second port, spaces, an unclosed bracket or a letter outside ASCII.
  const char* hosts[] = {"user@127.0.0.1",
                         "evil.example/x",
                         "127.0.0.1/soap/IZELScriptEngine#",
                         "a?b",
                         "kernel host",
                         " kernel",
                         "127.0.0.1:80",
                         "a#b",
                         "a\\b",
                         "[::1",
                         "k\xC3\xB6rnel"};
  for (const char* host : hosts) {
    SCOPED_TRACE(host);
    Settings s(host, 3773);
    // Built the way the proxy builds it, since the message quotes the complete URL, service path
    // included, and not the host alone.
    const std::string url = std::string("http://") + host + ":3773/soap/IZELSimpleKernel";
    const auto e = expectError<zel::TransportError>([&] { zel::CreateServiceProxy("IZELSimpleKernel"); });
    EXPECT_EQ(std::string(e.what()), "Ungültige URL '" + url + "' - unterstützt nur Schemata 'http' und 'https'");
    // Status 0 means that no HTTP answer is behind the error; a refusal by a server carries its
    // code, such as 401.
    EXPECT_EQ(e.status(), 0);
    // The default constructor throws by itself, without an accessor or a call.
    EXPECT_THROW(zel::TZELKernel{}, zel::TransportError);
    // The globals now name a good host, so the error that follows can come only from the host
    // passed as an argument. Its text must equal the earlier one, so the facade's check reports
    // the IZELSimpleKernel URL too.
    Settings elsewhere("127.0.0.1", 3773);
    const auto given = expectError<zel::TransportError>([&] { zel::TZELKernel(host, 3773); });
    EXPECT_EQ(std::string(given.what()), std::string(e.what())) << "a host given in code is checked alike";
  }
  // The counterpart to the list above: digits, dots, hyphens, capitals and a bracketed IPv6
  // literal pass. The last differs from a rejected entry by its closing bracket alone.
  for (const char* host : {"127.0.0.1", "kernel-1.local", "KERNEL", "[::1]"}) {
    SCOPED_TRACE(host);
    Settings s(host, 3773);
    EXPECT_NO_THROW(zel::CreateServiceProxy("IZELSimpleKernel"));
  }
}

TEST(KernelFacade, CreatingSendsNothing) {
  TestKernel k;
  Settings s("127.0.0.1", k.port());
  zel::TZELKernel kernel;
  EXPECT_EQ(k.connectionsAccepted(), 0);
  // No TestKernel runs on this port, so a constructor that tried to connect would have nobody to
  // talk to and could not succeed quietly.
  Settings dead("127.0.0.1", freePort());
  EXPECT_NO_THROW(zel::TZELKernel{});
}

TEST(KernelFacade, AccessorsInSlotOrderReachTheirServices) {
  TestKernel k;
  // A stray call gets a 404 at once and fails as an error; the version reply queued further down
  // is still served ahead of this fallback.
  k.setFallback(Reply::http(404, "Not Found"));
  Settings s("127.0.0.1", k.port());
  auto kernel = std::make_shared<zel::TZELKernel>();
  // The accessors are called through the interface, because the order of its virtual functions is
  // what is being tested: a swapped slot would hand back a proxy with another service's name.
  zel::IZELKernel& facade = *kernel;
  // Slot order: the script engine is ninth, after the event and media managers.
  const std::vector<std::pair<std::string, zel::IService*>> slots = {
      {"IZELSimpleKernel", facade.GetSimpleKernel().get()},
      {"IZELModuleLoader", facade.GetModuleLoader().get()},
      {"IZELObjectManager", facade.GetObjectManager().get()},
      {"IZELInstanceManager", facade.GetInstanceManager().get()},
      {"IZELVariableManager", facade.GetVariableManager().get()},
      {"IZELScriptManager", facade.GetScriptManager().get()},
      {"IZELEventManager", facade.GetEventManager().get()},
      {"IZELMediaManager", facade.GetMediaManager().get()},
      {"IZELScriptEngine", facade.GetScriptEngine().get()},
      {"IZELDataHandler", facade.GetDataHandler().get()},
      {"IZELTimerPool", facade.GetTimerPool().get()},
      {"IZELSOAPServer", facade.GetSOAPServer().get()},
  };
  // The table holds raw pointers whose shared pointers were temporaries. They stay valid because
  // the facade keeps its proxies, so the facade has to live until the loop is done.
  for (const auto& [name, service] : slots) {
    SCOPED_TRACE(name);
    EXPECT_EQ(service->Rio().service().name, name);
    EXPECT_EQ(service->Rio().endpoint().url, k.url(name));
  }
  // Each accessor hands out the same proxy every time.
  EXPECT_EQ(facade.GetScriptEngine(), facade.GetScriptEngine());
  EXPECT_EQ(&facade.GetScriptEngine()->Rio(), &facade.GetScriptEngine()->Rio());
  // Services do not share one Rio; otherwise a setting made on one proxy would leak into another.
  EXPECT_NE(&facade.GetScriptEngine()->Rio(), &facade.GetScriptManager()->Rio());
  EXPECT_EQ(facade.GetVariableManager(), facade.GetVariableManager());
  EXPECT_EQ(k.connectionsAccepted(), 0) << "accessors make no call";

  // A call through slot 1 reaches the identity service's path.
  k.reply(versionReply(5));
  EXPECT_EQ(facade.GetSimpleKernel()->GetKernelVersion(), 5);
  // Index 0 also shows that this was the first request the kernel saw.
  EXPECT_EQ(k.requests().at(0).target, "/soap/IZELSimpleKernel");
}

TEST(KernelFacade, SettingsAreReadOnceWhenTheProxyIsMade) {
  TestKernel k;
  Settings s("127.0.0.1", k.port());
  zel::TZELKernel kernel;
  // The globals change before the accessor is first called, so the endpoint must have been fixed
  // by the facade's constructor. Reading them later would send the call to an address reserved for
  // documentation.
  zel::Host = "192.0.2.1";
  zel::Port = 1;
  k.reply(versionReply(6));
  EXPECT_EQ(kernel.GetSimpleKernel()->GetKernelVersion(), 6);
}

TEST(KernelFacade, ServiceOutlivesTheFacade) {
  TestKernel k;
  Settings s("127.0.0.1", k.port());
  auto kernel = std::make_shared<zel::TZELKernel>();
  std::shared_ptr<IZELSimpleKernel> sk = kernel->GetSimpleKernel();
  // The weak pointer proves that the facade is really destroyed while its service is held: a
  // service that kept its facade alive would pass the call below but fail the expired check.
  std::weak_ptr<zel::IZELKernel> gone = kernel;
  kernel.reset();
  EXPECT_TRUE(gone.expired());
  k.reply(versionReply(7));
  EXPECT_EQ(sk->GetKernelVersion(), 7);
}

TEST(KernelFacade, ModuleProxyCarriesItsInstance) {
  TestKernel k;
  Settings s("127.0.0.1", k.port());
  // The instance id is carried beside the endpoint and does not appear in the path. 40000 lies
  // above 32767, so a signed 16-bit field on the way would change it.
  const auto rio = zel::CreateServiceProxy("IZELModule", 40000);
  EXPECT_EQ(rio->instanceId(), 40000);
  EXPECT_EQ(rio->endpoint().path, "/soap/IZELModule");
}

TEST(KernelFacade, TimeoutsForTheWholeFacade) {
  TestKernel k;
  // The kernel accepts the request and stays silent, so the calls at the end can finish only by
  // timing out.
  k.setFallback(Reply::never());
  Settings s("127.0.0.1", k.port());
  zel::TZELKernel kernel;
  EXPECT_EQ(kernel.timeouts().firstByte, std::chrono::seconds(30)) << "the default";
  zel::Timeouts t;
  // The two limits differ so that the error text tells which one a call ran under: 250 ms reads as
  // "0.25 s", 400 ms as "0.4 s".
  t.firstByte = std::chrono::milliseconds(250);
  t.firstByteWaiting = std::chrono::milliseconds(400);
  kernel.setTimeouts(t);
  zel::IZELKernel& facade = kernel;
  const zel::IService* services[] = {
      facade.GetSimpleKernel().get(),    facade.GetModuleLoader().get(),    facade.GetObjectManager().get(),
      facade.GetInstanceManager().get(), facade.GetVariableManager().get(), facade.GetScriptManager().get(),
      facade.GetEventManager().get(),    facade.GetMediaManager().get(),    facade.GetScriptEngine().get(),
      facade.GetDataHandler().get(),     facade.GetTimerPool().get(),       facade.GetSOAPServer().get()};
  for (const zel::IService* service : services) {
    EXPECT_EQ(service->Rio().connection().timeouts().firstByte, t.firstByte);
    EXPECT_EQ(service->Rio().connection().timeouts().firstByteWaiting, t.firstByteWaiting);
  }
  // Proxies made through the facade later get them too; the free function's have the defaults.
  const auto module = kernel.CreateServiceProxy("IZELModule", 7);
  EXPECT_EQ(module->instanceId(), 7);
  EXPECT_EQ(module->connection().timeouts().firstByteWaiting, t.firstByteWaiting);
  // The facade's timeouts belong to that facade and do not change the process-wide default of 30
  // seconds.
  EXPECT_EQ(zel::CreateServiceProxy("IZELModule", 7)->connection().timeouts().firstByte, std::chrono::seconds(30));
  // And the calls keep to them.
  const auto e = expectError<zel::TransportError>([&] { facade.GetSimpleKernel()->GetKernelVersion(); });
  EXPECT_TRUE(std::string(e.what()).starts_with("Timed out after 0.25 s waiting for the answer - URL:")) << e.what();
  // This call falls under firstByteWaiting, the longer limit, where GetKernelVersion falls under
  // firstByte.
  const auto w = expectError<zel::TransportError>([&] { facade.GetScriptEngine()->ExecuteScript(1, true); });
  EXPECT_TRUE(std::string(w.what()).starts_with("Timed out after 0.4 s waiting for the answer - URL:")) << w.what();
}

// Two kernels from one program: each facade, and every proxy it makes, reaches its own, and
// neither looks at the global settings.
TEST(KernelFacade, FacadesWithTheirOwnEndpointsReachTheirOwnKernels) {
  TestKernel first;
  TestKernel second;
  // The globals point at neither kernel, so a proxy that consulted them would show a wrong URL
  // below.
  Settings s("192.0.2.1", 1);
  // Both facades use the same host, so the port alone tells the kernels apart.
  zel::TZELKernel a("127.0.0.1", first.port());
  zel::TZELKernel b("127.0.0.1", second.port());
  EXPECT_EQ(a.host(), "127.0.0.1");
  EXPECT_EQ(a.port(), first.port());
  EXPECT_EQ(b.port(), second.port());
  zel::IZELKernel* facades[] = {&a, &b};
  const TestKernel* kernels[] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    zel::IZELKernel& f = *facades[i];
    const zel::IService* services[] = {
        f.GetSimpleKernel().get(),    f.GetModuleLoader().get(),    f.GetObjectManager().get(),
        f.GetInstanceManager().get(), f.GetVariableManager().get(), f.GetScriptManager().get(),
        f.GetEventManager().get(),    f.GetMediaManager().get(),    f.GetScriptEngine().get(),
        f.GetDataHandler().get(),     f.GetTimerPool().get(),       f.GetSOAPServer().get()};
    for (const zel::IService* service : services)
      EXPECT_EQ(service->Rio().endpoint().url, kernels[i]->url(service->Rio().service().name));
  }
  EXPECT_EQ(a.CreateServiceProxy("IZELModule", 9)->endpoint().url, first.url("IZELModule"));
  EXPECT_EQ(b.CreateServiceProxy("IZELModule", 9)->endpoint().url, second.url("IZELModule"));
  // The free function has an overload with host and port, which passes over the globals in the
  // same way.
  EXPECT_EQ(zel::CreateServiceProxy("127.0.0.1", second.port(), "IZELModule")->endpoint().url,
            second.url("IZELModule"));

  first.reply(versionReply(0x101));
  second.reply(versionReply(0x202));
  // The second first: an answer taken from the wrong kernel would show as the other version.
  EXPECT_EQ(b.GetSimpleKernel()->GetKernelVersion(), 0x202);
  EXPECT_EQ(a.GetSimpleKernel()->GetKernelVersion(), 0x101);
  // One request per kernel: no call went astray or was sent twice.
  EXPECT_EQ(first.requests().size(), 1u);
  EXPECT_EQ(second.requests().size(), 1u);
  // The default facade still takes the global settings.
  zel::TZELKernel fromSettings;
  // Only the endpoint is looked at here; a call would go to an address where no kernel answers.
  EXPECT_EQ(fromSettings.host(), "192.0.2.1");
  EXPECT_EQ(fromSettings.GetSimpleKernel()->Rio().endpoint().url, "http://192.0.2.1:1/soap/IZELSimpleKernel");
}

// The connection settings a program makes on a proxy reach its connection, and calls keep to
// them.
TEST(KernelFacade, ProxySettingsReachItsConnection) {
  TestKernel k;
  zel::TZELKernel kernel("127.0.0.1", k.port());
  // The facade returns the same proxy each time, so what is set through this reference holds for
  // the later calls through GetSimpleKernel().
  zel::TZELRio& rio = kernel.GetSimpleKernel()->Rio();
  zel::Timeouts t;
  t.firstByte = std::chrono::milliseconds(1234);
  rio.setTimeouts(t);
  EXPECT_EQ(rio.timeouts().firstByte, t.firstByte);
  EXPECT_EQ(rio.connection().timeouts().firstByte, t.firstByte);
  zel::HttpLimits limits;
  limits.maxBodyBytes = 10;
  rio.setLimits(limits);
  EXPECT_EQ(rio.connection().limits().maxBodyBytes, 10u);
  // Ten bytes served only to be read back. A SOAP answer is longer than that, so the limit goes up
  // to 1 MiB before the first call.
  limits.maxBodyBytes = 1 << 20;
  rio.setLimits(limits);

  std::vector<zel::TraceEvent> seen;
  // The trace writes into the local vector by reference, so the proxy must make no call after the
  // vector is gone.
  rio.setTrace([&seen](zel::TraceEvent event, std::string_view) { seen.push_back(event); });
  k.reply(versionReply(3));
  EXPECT_EQ(kernel.GetSimpleKernel()->GetKernelVersion(), 3);
  // An assertion that ends the test, because front() and back() are undefined on an empty vector.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), zel::TraceEvent::RequestHead);
  EXPECT_EQ(seen.back(), zel::TraceEvent::ResponseBody);

  // Answers to the prompt, declines included, are kept for the process per server and realm. One
  // left over would be used without asking, and the count below would stay 0.
  const ForgetCredentials forget;
  int asked = 0;
  rio.setCredentialPrompt([&asked](std::string_view, std::string_view realm, bool) -> std::optional<zel::Credentials> {
    ++asked;
    // The realm arrives without the quotes it has in the WWW-Authenticate header.
    EXPECT_EQ(realm, "zel");
    return std::nullopt;
  });
  k.reply(Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\""));
  // A decline ends the call as Cancelled and not as a transport error with status 401, and the
  // prompt is not shown a second time.
  expectError<zel::Cancelled>([&] { kernel.GetSimpleKernel()->GetKernelVersion(); });
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace zeltest
