// Reads SOAP 1.1 rpc/encoded envelopes into the slots a table entry describes.
#pragma once

#include "CallSlots.h"
#include "Service.h"
#include "SoapWriter.h"
#include "TypeCatalogue.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zel {

// Reads a response into the result slot and the in-out argument slots. The body buffer is
// parsed in place (it is modified). Derived records and header records are looked up in the
// catalogue. Throws FaultError, ResponseError or ConversionError.
void readResponse(std::string& body, const TypeCatalogue& catalogue, const ServiceInfo& service,
                  const OperationInfo& op, void* resultSlot, std::span<const Argument> args,
                  std::vector<ReceivedHeader>& headers, const ReadLimits& limits = {});

// Reads one value of the given type from an XML fragment whose document element is the value
// (for tests and tools).
void readValueFromXml(std::string& xml, const TypeCatalogue& catalogue, const TypeInfo& type, void* slot,
                      const ReadLimits& limits = {});

}  // namespace zel
