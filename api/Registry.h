// The registration of every service and type, in the order the kernel runtime makes it at
// start-up. The proxies hand its type catalogue to the reader.
#pragma once

#include "client/SoapProxy.h"
#include "client/types/Service.h"
#include "client/types/TypeCatalogue.h"

#include <span>
#include <string_view>

namespace zel {

// All thirteen services, in start-up order of their units.
std::span<const ServiceInfo* const> allServices();
const ServiceInfo* findService(std::string_view name) noexcept;
// The table of a service by name without building the others' tables; null when unknown.
ServiceRef findServiceRef(std::string_view name) noexcept;
// The first registration of a record or enumeration with that namespace and name.
const TypeInfo* findRegisteredType(std::string_view nameSpace, std::string_view name) noexcept;
// The header classes of all services.
std::span<const TypeRef> allHeaderTypes();
// The records, enumerations and header classes of all services, for the reader.
const TypeCatalogue& serviceCatalogue();

}  // namespace zel
