// What a call brings beside its operation's parameters: the request's header records. A
// handler that needs them (the module service learns its instance from the TIDHeader) takes
// the context as a leading parameter.
#pragma once

#include "client/soap/CallSlots.h"

#include <memory>
#include <span>

namespace zel::sim {

class CallContext {
 public:
  CallContext() = default;
  explicit CallContext(std::span<const ReceivedHeader> headers) : headers_(headers) {}

  // The request's header record of this type; null when it carries none.
  template <class H>
  [[nodiscard]] const H* header() const {
    for (const ReceivedHeader& h : headers_)
      if (&h.value.type() == &H::soapType()) return static_cast<const std::unique_ptr<H>*>(h.value.slot())->get();
    return nullptr;
  }

 private:
  std::span<const ReceivedHeader> headers_;
};

}  // namespace zel::sim
