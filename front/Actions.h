// The two actions of pass 2. Each appends one debug record; the position stands on the
// action's argument word.
#pragma once

#include "RunState.h"

namespace zel::front {

// -RUN: runs the script and keeps its output (or "Script not found.") as the last message.
void RunScriptAction(RunState& run);
// -SET: writes the next word into the variable, converted to its type; takes that word only
// when the variable exists.
void SetVariableAction(RunState& run);

}  // namespace zel::front
