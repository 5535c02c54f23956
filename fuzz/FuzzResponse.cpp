// Feeds arbitrary bytes to the response reader as the answer of operations with every kind of
// result: a simple value, a record with references, a list of records, variants, an in-out
// value, a fault, header blocks. The bytes arrive in pieces whose sizes the input chooses, as
// they come from a socket. Any outcome but a clean error of a documented kind is a bug.
#include "api/Registry.h"
#include "api/UZELModule.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "client/soap/SoapReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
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

  // The second byte seeds the sizes of the pieces: 1 to 64 bytes, or the whole body at once.
  std::uint32_t seed = data[1];
  const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<zel::ReceivedHeader> headers;
  try {
    zel::ResponseReader reader(zel::serviceCatalogue(), service, op, result ? result->slot() : nullptr, args, headers);
    if (seed % 5 == 0) reader.expect(body.size());
    for (std::size_t at = 0; at < body.size();) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t n = seed % 7 == 0 ? body.size() : 1 + (seed >> 16) % 64;
      reader.feed(body.substr(at, n));
      at += std::min(n, body.size() - at);
    }
    reader.finish();
  } catch (const zel::Error&) {
    // a clean error of a documented kind
  }
  return 0;
}
