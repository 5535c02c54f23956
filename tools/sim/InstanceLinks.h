// What the instance manager and the data handler both do with instances: describe them, tell
// which may be connected to which, and connect and disconnect them. Which instance may be the
// parent of which follows their modules (ModuleCatalogue::accepts).
#pragma once

#include "KernelData.h"

#include "api/UZELInstanceManager.h"

#include <memory>
#include <string>
#include <vector>

namespace zel::sim {

// The instance's module; faults for a missing instance.
const Module& moduleOf(KernelData& data, ID id);
bool instancesCompatible(KernelData& data, ID id, ID parent);
// The instances that may be the instance's parent, in ID order.
std::vector<ID> compatibleInstances(KernelData& data, ID id);
// Whether the instance is connected below the other, at any depth.
bool connectedBelow(KernelData& data, ID id, ID above);
// Connects the instance to a compatible parent (replacing the one it had); a fault for an
// incompatible parent or one that is connected below the instance itself.
void connectInstance(KernelData& data, ID id, ID parent);
void disconnectInstance(KernelData& data, ID id);
// The instances connected to this one, in ID order.
std::vector<ID> connectedChildren(const KernelData& data, ID id);
// The instances of a module, in ID order; the module must exist.
std::vector<ID> instancesOf(KernelData& data, const std::string& module);
std::unique_ptr<TZELInstance> instanceRecord(KernelData& data, ID id);

}  // namespace zel::sim
