/*
 * Gives the proxy an instance-ID header when it needs one, and offers that header again after an
 * exchange that dropped it from the outbound list.
 */
#include "UZELRio.h"

#include "UZELModule.h"

namespace zel {

TZELRio::TZELRio(ServiceRef serviceRef, std::uint16_t instanceId, const TypeCatalogue& catalogue)
    : SoapProxy(serviceRef, catalogue), instanceId_(instanceId) {
  // Instance 0 gets no header, so idHeader_ stays null and afterExchange does nothing.
  if (instanceId != 0) {
    idHeader_ = std::make_unique<TIDHeader>();
    idHeader_->ID = static_cast<std::int32_t>(instanceId);
    SendHeader(TIDHeader::soapType(), idHeader_.get());
  }
}

// Defaulted here because unique_ptr needs the complete TIDHeader to delete it.
TZELRio::~TZELRio() = default;

void TZELRio::afterExchange() {
  if (idHeader_ && !isOutbound(idHeader_.get())) SendHeader(TIDHeader::soapType(), idHeader_.get());
}

}  // namespace zel
