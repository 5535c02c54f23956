// Every service of the kernel, in the start-up order of the units that register them: where
// two units register a type under the same name, the first one wins.
#include "Registry.h"

#include "UZELDataHandler.h"
#include "UZELEventManager.h"
#include "UZELInstanceManager.h"
#include "UZELMediaManager.h"
#include "UZELModule.h"
#include "UZELModuleLoader.h"
#include "UZELObjectManager.h"
#include "UZELSOAPServer.h"
#include "UZELScriptEngine.h"
#include "UZELScriptManager.h"
#include "UZELSimpleKernel.h"
#include "UZELTimerPool.h"
#include "UZELVariableManager.h"

#include <array>
#include <vector>

namespace zel {
namespace {

// Holds the function rather than the ServiceInfo it returns, so the table can be a compile-time
// constant and a search by name calls no service.
struct Entry {
  std::string_view name;
  ServiceRef service;
};

// The row order passes through allServices() into both lists of serviceCatalogue(), so moving a
// row can change which of two types with the same name wins.
constexpr std::array kServices{
    Entry{"IZELModule", &IZELModule::Service},
    Entry{"IZELInstanceManager", &IZELInstanceManager::Service},
    Entry{"IZELSimpleKernel", &IZELSimpleKernel::Service},
    Entry{"IZELDataHandler", &IZELDataHandler::Service},
    Entry{"IZELScriptManager", &IZELScriptManager::Service},
    Entry{"IZELScriptEngine", &IZELScriptEngine::Service},
    Entry{"IZELModuleLoader", &IZELModuleLoader::Service},
    Entry{"IZELObjectManager", &IZELObjectManager::Service},
    Entry{"IZELVariableManager", &IZELVariableManager::Service},
    Entry{"IZELEventManager", &IZELEventManager::Service},
    Entry{"IZELMediaManager", &IZELMediaManager::Service},
    Entry{"IZELTimerPool", &IZELTimerPool::Service},
    Entry{"IZELSOAPServer", &IZELSOAPServer::Service},
};

}  // namespace

// The list is built on the first call and kept in a static, so the span returned stays valid after
// the function returns.
std::span<const ServiceInfo* const> allServices() {
  static const std::vector<const ServiceInfo*> services = [] {
    std::vector<const ServiceInfo*> v;
    // Only the address is kept: the object behind the returned reference must live as long as the
    // list is used.
    for (const Entry& e : kServices) v.push_back(&e.service());
    return v;
  }();
  return services;
}

// The match is exact, case included, and an unknown name gives nullptr.
ServiceRef findServiceRef(std::string_view name) noexcept {
  for (const Entry& e : kServices)
    if (e.name == name) return e.service;
  return nullptr;
}

// The test comes before the call because an unknown name leaves no function to call.
const ServiceInfo* findService(std::string_view name) noexcept {
  const ServiceRef ref = findServiceRef(name);
  return ref != nullptr ? &ref() : nullptr;
}

// Joins the type lists of the services in table order, without removing duplicates. Both lists are
// declared before the catalogue built from them, so they are complete by then and are destroyed
// after it.
const TypeCatalogue& serviceCatalogue() {
  static const std::vector<TypeRef> types = [] {
    std::vector<TypeRef> v;
    for (const ServiceInfo* s : allServices()) v.insert(v.end(), s->registeredTypes.begin(), s->registeredTypes.end());
    return v;
  }();
  static const std::vector<TypeRef> headers = [] {
    std::vector<TypeRef> v;
    for (const ServiceInfo* s : allServices()) v.insert(v.end(), s->headerTypes.begin(), s->headerTypes.end());
    return v;
  }();
  static const TypeCatalogue catalogue{types, headers};
  return catalogue;
}

const TypeInfo* findRegisteredType(std::string_view nameSpace, std::string_view name) noexcept {
  return serviceCatalogue().find(nameSpace, name);
}

std::span<const TypeRef> allHeaderTypes() { return serviceCatalogue().headers; }

}  // namespace zel
