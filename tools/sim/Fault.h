// A fault the simulated kernel answers with, thrown by the handlers and by the dispatch.
#pragma once

#include "client/base/Errors.h"

#include <string>

namespace zel::sim {

// code is the faultcode to send: "SOAP-ENV:Server" for the kernel's refusals, "SOAP-ENV:Client"
// for a request it cannot take.
struct Fault final : Error {
  Fault(std::string c, const std::string& message) : Error(message), code(std::move(c)) {}
  [[nodiscard]] const char* kind() const noexcept override { return "Fault"; }
  std::string code;
};

[[noreturn]] inline void serverFault(const std::string& message) { throw Fault("SOAP-ENV:Server", message); }
[[noreturn]] inline void clientFault(const std::string& message) { throw Fault("SOAP-ENV:Client", message); }

}  // namespace zel::sim
