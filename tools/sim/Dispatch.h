// From a SOAP request to its handler and back: the table of operation -> handler, and the
// only place where requests are read and answers and faults written.
#pragma once

#include "Call.h"
#include "CallLog.h"

#include "tools/KernelSim.h"

#include "client/Service.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace zel::sim {

class Dispatcher {
 public:
  // Throws UsageError for an operation the service does not declare, so that a handler under
  // a misspelt name never waits unseen.
  void on(std::string_view service, std::string_view operation, Handler handler);

  // The answer to one request to the service: the handler's result, or a fault. The record
  // gets what the log shows of the call.
  HttpReply answer(const ServiceInfo& service, std::string body, CallRecord& record) const;

 private:
  std::map<std::pair<std::string_view, std::string_view>, Handler> handlers_;
};

}  // namespace zel::sim
