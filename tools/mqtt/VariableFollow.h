// How the bridge learns what changed in the kernel: the one place the kernel's side plugs in.
#pragma once

#include "api/UZELVarTypes.h"

#include <memory>
#include <vector>

class IZELVariableManager;

namespace zel::mqtt {

// What one look at the kernel found.
struct KernelNews {
  std::vector<std::shared_ptr<const TZELVariable>> variables;  // the records of those that may have changed
  bool removed = false;  // a watched variable is gone: the lists are worth reading again
};

class VariableFollow {
 public:
  virtual ~VariableFollow() = default;
  // From now on, these variables; the next look reports all of them.
  virtual void watch(TVariableIDs ids) = 0;
  // One look, without waiting. Throws the call's errors (TransportError: the kernel is away).
  virtual KernelNews look() = 0;
};

// The polling fallback: every look reads all watched variables (one GetVariables call); the
// bridge publishes only what differs from what it published.
std::unique_ptr<VariableFollow> pollingFollow(IZELVariableManager& variables);

}  // namespace zel::mqtt
