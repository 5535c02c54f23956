// The kernel's side of a call, for the simulator and the test kernels: its answer, or a fault.
#pragma once

#include "client/soap/SoapWriter.h"
#include "client/types/Service.h"

#include <span>
#include <string>
#include <string_view>

namespace zel {

// The response a kernel gives: "<Op>Response" holding "return" and the in-out values.
std::string writeResponse(const ServiceInfo& service, const OperationInfo& op, const void* resultSlot,
                          std::span<const Argument> args);

// A SOAP Fault envelope; detailXml is inserted as the detail element's content when not empty.
std::string writeFault(std::string_view faultCode, std::string_view faultString, std::string_view detailXml = {});

}  // namespace zel
