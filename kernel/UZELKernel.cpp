/*
 * Builds the proxies through which a program reaches the kernel's services, and the facade that
 * holds one for each main service. The free functions turn a host, a port and a service name into
 * a URL, bind a new TZELRio to it and check where that URL really points. The facade's constructor
 * goes through the same path for each service, so a bad host or port already fails there. Host and
 * Port are read only by the overloads that take no endpoint and by the default constructor.
 */
#include "UZELKernel.h"

#include "api/Registry.h"
#include "api/UZELDataHandler.h"
#include "api/UZELEventManager.h"
#include "api/UZELInstanceManager.h"
#include "api/UZELMediaManager.h"
#include "api/UZELModuleLoader.h"
#include "api/UZELObjectManager.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELTimerPool.h"
#include "api/UZELVariableManager.h"
#include "client/http/Endpoint.h"

#include <stdexcept>
#include <utility>

namespace zel {

std::string EndpointURL(std::string_view serviceName) { return EndpointURL(Host, Port, serviceName); }

std::string EndpointURL(std::string_view host, std::int32_t port, std::string_view serviceName) {
  std::string url = "http://";
  url += urlHost(host);
  url += ':';
  url += std::to_string(port);
  url += "/soap/";
  url += serviceName;
  return url;
}

std::shared_ptr<TZELRio> CreateServiceProxy(std::string_view serviceName, std::uint16_t instanceId) {
  return CreateServiceProxy(Host, Port, serviceName, instanceId);
}

std::shared_ptr<TZELRio> CreateServiceProxy(std::string_view host, std::int32_t port, std::string_view serviceName,
                                            std::uint16_t instanceId) {
  const ServiceRef service = findServiceRef(serviceName);
  // The name is checked first, so an unknown service is reported as such even when the host is bad
  // as well.
  if (service == nullptr) throw UsageError("No kernel service is called " + std::string(serviceName));
  auto rio = std::make_shared<TZELRio>(service, instanceId);
  const std::string url = EndpointURL(host, port, serviceName);
  rio->SetURL(url);
  // The host word must stay the whole host: "a/b", "a:80/x" and the like parse as a URL
  // too, but one aimed at another host, port or path than the user typed.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // The parsed parts are compared with the arguments, not with the URL text; a bracketed host is
  // compared without its brackets. On a mismatch the exception leaves before the caller gets the
  // proxy.
  const Endpoint& ep = rio->endpoint();
  if (ep.host != host || ep.port != port || ep.path != "/soap/" + std::string(serviceName))
    throw TransportError("Ungültige URL '" + url + "' - unterstützt nur Schemata 'http' und 'https'", 0);
  return rio;
}

namespace {
template <class I>
std::shared_ptr<I> bindService(const std::string& host, std::int32_t port, std::string_view name) {
  return I::Bind(CreateServiceProxy(host, port, name, 0));
}
}  // namespace

// Copies Host and Port, so later changes to them do not move this facade.
TZELKernel::TZELKernel() : TZELKernel(Host, Port) {}

// Members are initialised in declaration order, so host_ and port_ are ready for the proxies; the
// host parameter has been moved from and must not be used here. If one binding throws, no facade
// exists and the proxies already built are released.
TZELKernel::TZELKernel(std::string host, std::int32_t port)
    : host_(std::move(host)),
      port_(port),
      simpleKernel_(bindService<IZELSimpleKernel>(host_, port_, "IZELSimpleKernel")),
      moduleLoader_(bindService<IZELModuleLoader>(host_, port_, "IZELModuleLoader")),
      objectManager_(bindService<IZELObjectManager>(host_, port_, "IZELObjectManager")),
      instanceManager_(bindService<IZELInstanceManager>(host_, port_, "IZELInstanceManager")),
      variableManager_(bindService<IZELVariableManager>(host_, port_, "IZELVariableManager")),
      scriptManager_(bindService<IZELScriptManager>(host_, port_, "IZELScriptManager")),
      scriptEngine_(bindService<IZELScriptEngine>(host_, port_, "IZELScriptEngine")),
      eventManager_(bindService<IZELEventManager>(host_, port_, "IZELEventManager")),
      mediaManager_(bindService<IZELMediaManager>(host_, port_, "IZELMediaManager")),
      dataHandler_(bindService<IZELDataHandler>(host_, port_, "IZELDataHandler")),
      timerPool_(bindService<IZELTimerPool>(host_, port_, "IZELTimerPool")),
      soapServer_(bindService<IZELSOAPServer>(host_, port_, "IZELSOAPServer")) {}

void TZELKernel::setTimeouts(const Timeouts& t) {
  timeouts_ = t;
  // A service added to the facade must be listed here too, or it keeps its old time-outs.
  const IService* services[] = {simpleKernel_.get(),    moduleLoader_.get(),    objectManager_.get(),
                                instanceManager_.get(), variableManager_.get(), scriptManager_.get(),
                                scriptEngine_.get(),    eventManager_.get(),    mediaManager_.get(),
                                dataHandler_.get(),     timerPool_.get(),       soapServer_.get()};
  for (const IService* s : services) s->Rio().setTimeouts(t);
}

std::shared_ptr<TZELRio> TZELKernel::CreateServiceProxy(std::string_view serviceName, std::uint16_t instanceId) const {
  // The zel:: is needed: inside the class the plain name finds only this member, which takes no
  // host or port. The new proxy is not kept, so a later setTimeouts does not reach it.
  auto rio = zel::CreateServiceProxy(host_, port_, serviceName, instanceId);
  rio->setTimeouts(timeouts_);
  return rio;
}

}  // namespace zel
