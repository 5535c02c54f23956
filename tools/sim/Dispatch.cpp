/*
 * Turns one SOAP request into a reply: the body is parsed against the service's tables, the
 * handler is looked up by the operation's row, and its result and arguments are written back. Each
 * refusal on the way is thrown as a Fault and becomes a 500 reply at the end of answer. The call
 * record is filled step by step, so a refused call is still logged with what was known by then.
 */
#include "Dispatch.h"

#include "Fault.h"

#include "api/Registry.h"
#include "client/base/Errors.h"
#include "server/RequestReader.h"
#include "server/ResponseWriter.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace zel::sim {
namespace {

// A fault whose text XML cannot carry still goes out, as a fault that says so.
std::string faultText(std::string_view code, std::string_view message) {
  try {
    return writeFault(code, message);
  } catch (const ConversionError&) {
    return writeFault(code, "the fault's text cannot be written in XML");
  }
}

}  // namespace

HttpReply Dispatcher::answer(const ServiceInfo& service, std::string body, CallRecord& record) const {
  HttpReply reply;
  try {
    ParsedRequest request;
    try {
      request = readRequest(body, serviceCatalogue(), service);
    } catch (const Error& e) {
      // Rethrown as a client fault; left alone, it would reach the general handler below and be
      // blamed on the server.
      clientFault(std::string("the request cannot be read: ") + e.what());
    }
    if (request.operationName.empty()) clientFault("the request names no operation");
    record.operation = request.operationName;
    if (request.operation == nullptr)
      clientFault("operation '" + request.operationName + "' is not an operation of " + std::string(service.name));
    const OperationInfo& op = *request.operation;
    Json args = Json::object();
    for (std::size_t i = 0; i < op.params.size(); ++i)
      args[std::string(op.params[i].name)] = slotToJson(op.params[i].type(), request.args[i].slot());
    // Taken before the handler runs, because a handler can change in-out arguments in place and
    // the log is to show what was sent.
    record.args = std::move(args);
    if (request.operationNamespace != service.nameSpace)
      clientFault("operation element in namespace '" + request.operationNamespace + "', expected '" +
                  service.nameSpace + "'");
    // The key is the row's address, not its name, so equal names in two services do not clash.
    const auto handler = handlers_.find(&op);
    if (handler == handlers_.end())
      serverFault("operation '" + std::string(op.name) + "' of " + std::string(service.name) +
                  " is not implemented by the kernel simulator");
    std::optional<AnyValue> result;
    if (op.result != nullptr) result.emplace(op.result());
    // An operation that returns nothing has no result slot, and its handler gets null.
    handler->second(CallContext(request.headers), request.args, result ? &*result : nullptr);
    std::vector<Argument> out;
    // Built after the call, so that the slots hold what the handler set.
    for (AnyValue& a : request.args) out.push_back(Argument{a.slot(), nullptr});
    reply.body = writeResponse(service, op, result ? result->slot() : nullptr, out);
  } catch (const Fault& f) {
    reply = {500, "text/xml; charset=utf-8", faultText(f.code, f.what())};
    record.fault = f.what();
  } catch (const std::exception& e) {
    reply = {500, "text/xml; charset=utf-8", faultText("SOAP-ENV:Server", e.what())};
    record.fault = e.what();
  }
  return reply;
}

}  // namespace zel::sim
