#include "ProxySettings.h"

namespace zel {

// The environment is the whole of the proxy settings on POSIX systems.
std::optional<SystemProxySetting> systemProxySetting() { return std::nullopt; }

}  // namespace zel
