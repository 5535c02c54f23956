// The kernel's side of a call, for the simulator and the test kernels: which operation a
// request names and its argument values.
#pragma once

#include "client/soap/SoapReader.h"
#include "client/types/Service.h"
#include "client/types/TypeCatalogue.h"
#include "client/types/TypeInfo.h"

#include <string>
#include <vector>

namespace zel {

struct ParsedRequest {
  const OperationInfo* operation = nullptr;  // null: the service has no operation of that name
  std::string operationName;
  std::string operationNamespace;
  std::vector<AnyValue> args;           // one slot per parameter, in declaration order
  std::vector<ReceivedHeader> headers;  // the header records the catalogue registers, in order
};

// Reads a request to the service. The body buffer is parsed in place (it is modified). Throws
// ResponseError or ConversionError, as the client's reader does for a response.
ParsedRequest readRequest(std::string& body, const TypeCatalogue& catalogue, const ServiceInfo& service,
                          const ReadLimits& limits = {});

}  // namespace zel
