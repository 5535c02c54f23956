// Compiled, not run: a call through an operation handle compiles only when its arguments fit
// the handle's signature (check-op-handles.sh compiles each variant).
#include "client/SoapProxy.h"

#include <cstdint>
#include <string>

namespace {
constexpr zel::Op<std::int32_t(std::uint16_t, bool)> kReadValue{"ReadValue"};
}  // namespace

std::int32_t probe(zel::SoapProxy& proxy) {
  std::uint16_t id = 1;
  bool flag = false;
#if defined(ZEL_PROBE_WRONG_TYPE)
  const std::string name = "x";
  return proxy.call(kReadValue, name, flag);
#elif defined(ZEL_PROBE_TOO_FEW)
  return proxy.call(kReadValue, id);
#elif defined(ZEL_PROBE_WRONG_RESULT)
  const std::string text = proxy.call(kReadValue, id, flag);
  return static_cast<std::int32_t>(text.size());
#else
  return proxy.call(kReadValue, id, flag);
#endif
}
