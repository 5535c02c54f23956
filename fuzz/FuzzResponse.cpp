// Feeds arbitrary bytes to the response reader as the answer of operations with every kind of
// result: a simple value, a record with references, a list of records, variants, an in-out
// value, a fault, header blocks. Any outcome but a clean error of a documented kind is a bug.
#include "api/UZELModule.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/Errors.h"
#include "api/Registry.h"
#include "client/SoapReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  struct Target {
    const zel::ServiceInfo& (*service)();
    const char* operation;
  };
  static const Target kTargets[] = {
      {&IZELSimpleKernel::Service, "GetKernelVersion"},        {&IZELSimpleKernel::Service, "GetKernelTicktime"},
      {&IZELVariableManager::Service, "GetVariable"},          {&IZELVariableManager::Service, "GetVariables"},
      {&IZELVariableManager::Service, "ReadVariableStringEx"}, {&IZELVariableManager::Service, "ReadVariableFloat"},
      {&IZELScriptEngine::Service, "GetFunctionList"},         {&IZELScriptEngine::Service, "ExecuteScriptEx"},
  };
  const Target& t = kTargets[data[0] % (sizeof kTargets / sizeof kTargets[0])];
  const zel::ServiceInfo& service = t.service();
  const zel::OperationInfo& op = *service.find(t.operation);

  std::vector<zel::AnyValue> slots;
  std::vector<zel::Argument> args;
  for (const zel::ParamInfo& p : op.params) slots.emplace_back(p.type());
  for (const zel::AnyValue& v : slots) args.push_back({v.slot(), nullptr});
  std::optional<zel::AnyValue> result;
  if (op.result != nullptr) result.emplace(op.result());

  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<zel::ReceivedHeader> headers;
  try {
    zel::readResponse(body, zel::serviceCatalogue(), service, op, result ? result->slot() : nullptr, args, headers);
  } catch (const zel::Error&) {
    // a clean error of a documented kind
  }
  return 0;
}
