// What zelcall tells about the tables without calling anything: --list (operations of
// services) and --describe (an operation, record, enumeration or service).
#pragma once

#include "client/types/Service.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zel::zelcall {

// "inout Name_ [wire Name]: string"
std::string describeParam(const ParamInfo& param);
// The service's name, then one line per operation: "  GetVariable(VariableID: unsignedShort): TZELVariable".
void listService(std::ostream& out, const ServiceInfo& service);

// Describes NAME: a service (as listService), SERVICE.OPERATION or an OPERATION only one
// service has (its signature), a record (its fields, inherited ones marked) or an enumeration
// (its enumerators with their ordinals). Throws cli::CommandLineError when NAME is none of these or
// names an operation of several services.
void describe(std::ostream& out, std::string_view name);

// Every record and enumeration the services register, and the header records, once each by
// name, in registration order.
std::vector<const TypeInfo*> describedTypes();

}  // namespace zel::zelcall
