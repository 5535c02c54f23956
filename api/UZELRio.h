// The service proxy of the kernel client: the call machinery bound to one endpoint, which
// sends the instance-ID header of a module instance with every request when it has one.
#pragma once

#include "Registry.h"
#include "client/SoapProxy.h"

#include <cstdint>
#include <memory>

struct TIDHeader;

namespace zel {

class TZELRio final : public SoapProxy {
 public:
  // Reads responses against the catalogue of all kernel services unless given another.
  TZELRio(ServiceRef service, std::uint16_t instanceId, const TypeCatalogue& catalogue = serviceCatalogue());
  ~TZELRio() override;

  [[nodiscard]] std::uint16_t instanceId() const noexcept { return instanceId_; }

 protected:
  // Puts the proxy's ID header back on the outbound list after every exchange, failed ones
  // too, so that every request carries it exactly once.
  void afterExchange() override;

 private:
  std::uint16_t instanceId_;
  std::unique_ptr<TIDHeader> idHeader_;
};

}  // namespace zel
