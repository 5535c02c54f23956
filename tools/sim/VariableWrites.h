// A write to a variable, as the variable manager and a module instance's action make it: the
// type and the refusal list checked, the times stamped, and the message sessions told.
#pragma once

#include "KernelData.h"

namespace zel::sim {

// The variable's value, when it is of this type.
TZELVarValue& typedValue(KernelData& data, ID id, TZELVarType type);

// Tells the sessions that the variable was written, with its value as it is now.
void postWrite(KernelData& data, ID id);

// Checks the type and the refusal list, applies the change (which says whether the value
// changed) and stamps the times.
template <class F>
void writeVariable(KernelData& data, ID id, TZELVarType type, F&& change) {
  TZELVarValue& value = typedValue(data, id, type);
  if (data.writeFaults.contains(id)) serverFault("write to variable #" + std::to_string(id) + " refused");
  const bool changed = change(value);
  TZELVariable& rec = *data.variables.at(id).record;
  rec.VariableUpdated = now();
  if (changed) rec.VariableChanged = rec.VariableUpdated;
  postWrite(data, id);
}

}  // namespace zel::sim
