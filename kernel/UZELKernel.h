// The kernel facade: one proxy per kernel service, all aimed at the same host and port.
#pragma once

#include "api/UZELRio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class IZELSimpleKernel;
class IZELModuleLoader;
class IZELObjectManager;
class IZELInstanceManager;
class IZELVariableManager;
class IZELScriptManager;
class IZELScriptEngine;
class IZELEventManager;
class IZELMediaManager;
class IZELDataHandler;
class IZELTimerPool;
class IZELSOAPServer;

namespace zel {

// The endpoint settings of the default facade and of the free CreateServiceProxy: read when
// one of them is made, so written before. A program that talks to several kernels, or makes
// facades on several threads, gives each facade its own host and port instead.
inline std::string Host;
inline std::int32_t Port = 0;

// "http://%s:%d/soap/%s" for a host, a port and a service name; the first for the current
// Host and Port.
std::string EndpointURL(std::string_view serviceName);
std::string EndpointURL(std::string_view host, std::int32_t port, std::string_view serviceName);

// A new proxy for the named service (an interface name of the kernel, "IZELModule" included),
// bound to its endpoint at Host and Port; with a non-zero instance ID it sends that ID in a
// header. Throws UsageError for an unknown service and TransportError "Ungültige URL ..." for
// an endpoint that cannot be parsed.
std::shared_ptr<TZELRio> CreateServiceProxy(std::string_view serviceName, std::uint16_t instanceId = 0);
// The same for an endpoint given in code.
std::shared_ptr<TZELRio> CreateServiceProxy(std::string_view host, std::int32_t port, std::string_view serviceName,
                                            std::uint16_t instanceId = 0);

class IZELKernel {
 public:
  virtual ~IZELKernel() = default;
  // In the order of the interface's slots: the script engine is the ninth.
  virtual std::shared_ptr<IZELSimpleKernel> GetSimpleKernel() = 0;
  virtual std::shared_ptr<IZELModuleLoader> GetModuleLoader() = 0;
  virtual std::shared_ptr<IZELObjectManager> GetObjectManager() = 0;
  virtual std::shared_ptr<IZELInstanceManager> GetInstanceManager() = 0;
  virtual std::shared_ptr<IZELVariableManager> GetVariableManager() = 0;
  virtual std::shared_ptr<IZELScriptManager> GetScriptManager() = 0;
  virtual std::shared_ptr<IZELEventManager> GetEventManager() = 0;
  virtual std::shared_ptr<IZELMediaManager> GetMediaManager() = 0;
  virtual std::shared_ptr<IZELScriptEngine> GetScriptEngine() = 0;
  virtual std::shared_ptr<IZELDataHandler> GetDataHandler() = 0;
  virtual std::shared_ptr<IZELTimerPool> GetTimerPool() = 0;
  virtual std::shared_ptr<IZELSOAPServer> GetSOAPServer() = 0;
};

class TZELKernel final : public IZELKernel {
 public:
  // Builds the twelve proxies in field order, aimed at Host and Port as they are now; sends
  // nothing.
  TZELKernel();
  // The same for a kernel at host and port, whatever Host and Port say.
  TZELKernel(std::string host, std::int32_t port);

  [[nodiscard]] const std::string& host() const noexcept { return host_; }
  [[nodiscard]] std::int32_t port() const noexcept { return port_; }

  // Time-outs for the whole facade: its twelve proxies now, and every proxy it makes later.
  // One proxy's own: service->Rio().setTimeouts(t).
  void setTimeouts(const Timeouts& t);
  [[nodiscard]] const Timeouts& timeouts() const noexcept { return timeouts_; }
  // A new proxy as the free CreateServiceProxy makes it (a module instance's IZELModule, say),
  // aimed at the facade's host and port, with the facade's time-outs.
  [[nodiscard]] std::shared_ptr<TZELRio> CreateServiceProxy(std::string_view serviceName,
                                                            std::uint16_t instanceId = 0) const;

  std::shared_ptr<IZELSimpleKernel> GetSimpleKernel() override { return simpleKernel_; }
  std::shared_ptr<IZELModuleLoader> GetModuleLoader() override { return moduleLoader_; }
  std::shared_ptr<IZELObjectManager> GetObjectManager() override { return objectManager_; }
  std::shared_ptr<IZELInstanceManager> GetInstanceManager() override { return instanceManager_; }
  std::shared_ptr<IZELVariableManager> GetVariableManager() override { return variableManager_; }
  std::shared_ptr<IZELScriptManager> GetScriptManager() override { return scriptManager_; }
  std::shared_ptr<IZELEventManager> GetEventManager() override { return eventManager_; }
  std::shared_ptr<IZELMediaManager> GetMediaManager() override { return mediaManager_; }
  std::shared_ptr<IZELScriptEngine> GetScriptEngine() override { return scriptEngine_; }
  std::shared_ptr<IZELDataHandler> GetDataHandler() override { return dataHandler_; }
  std::shared_ptr<IZELTimerPool> GetTimerPool() override { return timerPool_; }
  std::shared_ptr<IZELSOAPServer> GetSOAPServer() override { return soapServer_; }

 private:
  // First: the proxies below are made from them.
  std::string host_;
  std::int32_t port_;
  std::shared_ptr<IZELSimpleKernel> simpleKernel_;
  std::shared_ptr<IZELModuleLoader> moduleLoader_;
  std::shared_ptr<IZELObjectManager> objectManager_;
  std::shared_ptr<IZELInstanceManager> instanceManager_;
  std::shared_ptr<IZELVariableManager> variableManager_;
  std::shared_ptr<IZELScriptManager> scriptManager_;
  std::shared_ptr<IZELScriptEngine> scriptEngine_;
  std::shared_ptr<IZELEventManager> eventManager_;
  std::shared_ptr<IZELMediaManager> mediaManager_;
  std::shared_ptr<IZELDataHandler> dataHandler_;
  std::shared_ptr<IZELTimerPool> timerPool_;
  std::shared_ptr<IZELSOAPServer> soapServer_;
  Timeouts timeouts_;
};

}  // namespace zel
