// From a SOAP request to its handler and back: the table of operation -> handler, and the
// only place where requests are read and answers and faults written.
#pragma once

#include "Call.h"
#include "CallLog.h"

#include "KernelSim.h"

#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <map>
#include <string>
#include <utility>

namespace zel::sim {

class Dispatcher {
 public:
  // Registers the handler of an operation by its handle. The handler takes the interface's
  // parameters, after the call's context (CallContext) when it needs the request's headers,
  // and returns its result; one that does not fit fails to compile.
  template <auto Method, class F>
  void on(const Op<Method>& handle, F handler) {
    static_assert(fitsOperation<Method, F>(), "the handler does not fit the operation's signature");
    static_cast<void>(handle);
    using Interface = typename Op<Method>::Interface;
    handlers_.insert_or_assign(&Interface::Service().operations[Op<Method>::row()],
                               typedHandler<Method>(std::move(handler)));
  }

  // The answer to one request to the service: the handler's result, or a fault. The record
  // gets what the log shows of the call.
  HttpReply answer(const ServiceInfo& service, std::string body, CallRecord& record) const;

 private:
  std::map<const OperationInfo*, Handler> handlers_;  // by the operation's table row
};

}  // namespace zel::sim
