// Builds SOAP 1.1 rpc/encoded envelopes from a table entry and its argument slots.
#pragma once

#include "CallSlots.h"
#include "client/types/Service.h"

#include <span>
#include <string>
#include <string_view>

namespace zel {

inline constexpr std::string_view kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kEncodingNamespace = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The request of one call. Throws ConversionError for a value that cannot be written.
std::string writeRequest(const ServiceInfo& service, const OperationInfo& op, std::span<const Argument> args,
                         std::span<const HeaderOut> headers = {});

}  // namespace zel
