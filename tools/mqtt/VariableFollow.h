// How the bridge learns what changed in the kernel: the one place the kernel's side plugs in.
#pragma once

#include "api/UZELVarTypes.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zel {
class IZELKernel;
}

namespace zel::mqtt {

// What one look at the kernel found.
struct KernelNews {
  std::vector<std::shared_ptr<const TZELVariable>> variables;  // the records of those that may have changed
  bool removed = false;  // a watched variable is gone: the lists are worth reading again
};

class VariableFollow {
 public:
  virtual ~VariableFollow() = default;
  // From now on, these variables (the same list again keeps the watch as it is).
  virtual void watch(TVariableIDs ids) = 0;
  // One look, without waiting. Throws the call's errors (TransportError: the kernel is away).
  virtual KernelNews look() = 0;
};

// The library's watch (access/VariableWatch.h): a message session names the variables to read
// again; with `poll`, every watched variable is read that often instead.
std::unique_ptr<VariableFollow> watchFollow(IZELKernel& kernel, std::optional<std::chrono::milliseconds> poll);

}  // namespace zel::mqtt
