// The implementation side of a service interface: each operation is one line that hands its
// arguments to the proxy through the operation's handle.
#pragma once

#include "UZELRio.h"

#include <memory>
#include <string_view>
#include <utility>

namespace zel {

template <class Interface>
class ServiceAdapter : public Interface {
 public:
  explicit ServiceAdapter(std::shared_ptr<TZELRio> rio) : rio_(std::move(rio)) {}
  [[nodiscard]] TZELRio& Rio() const noexcept final { return *rio_; }

 protected:
  template <auto Method, class... A>
  typename Op<Method>::Result call(const Op<Method>& operation, A&&... args) const {
    return rio_->call(operation, std::forward<A>(args)...);
  }

 private:
  std::shared_ptr<TZELRio> rio_;  // the proxy lives as long as any interface obtained from it
};

}  // namespace zel
