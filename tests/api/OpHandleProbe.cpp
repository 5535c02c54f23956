// Compiled, not run: a call through an operation handle compiles only when its arguments fit
// the interface's signature (check-op-handles.sh compiles each variant).
#include "client/SoapProxy.h"

#include <cstdint>
#include <string>

namespace {

class IProbe {
 public:
  virtual ~IProbe() = default;
  virtual std::int32_t ReadValue(std::uint16_t ID, bool Fresh) = 0;
  virtual void Reset() = 0;
  static const zel::ServiceInfo& Service();
};

constexpr zel::Op<&IProbe::ReadValue> kReadValue{"ReadValue", {"ID", "Fresh"}};

}  // namespace

template <>
struct zel::OperationsOf<IProbe> : zel::OperationList<kReadValue> {};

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
#elif defined(ZEL_PROBE_UNLISTED)
  // A handle missing from its service's list has no row.
  static constexpr zel::Op<&IProbe::Reset> unlisted{"Reset"};
  proxy.call(unlisted);
  return id;
#else
  return proxy.call(kReadValue, id, flag);
#endif
}
