// What every service interface offers besides its operations: the proxy that carries them.
#pragma once

namespace zel {

class TZELRio;

class IService {
 public:
  virtual ~IService() = default;
  // The proxy behind this interface (endpoint, connection settings, header lists).
  [[nodiscard]] virtual TZELRio& Rio() const noexcept = 0;
};

}  // namespace zel
