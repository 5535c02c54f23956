// The two actions of pass 2. Each appends one debug record; the position stands on the
// action's argument word.
#pragma once

#include "RunState.h"

#include <string_view>

namespace zel::front {

// Resolves the word under the position and appends the action's record for it.
TDebug& BeginAction(RunState& run, std::string_view action,
                    std::int32_t (*resolve)(IZELKernel&, std::string_view, const Codeset&));

// -RUN: runs the script and keeps its output (or "Script not found.") as the last message.
void RunScriptAction(RunState& run);
// -SET: writes the next word into the variable, converted to its type; takes that word only
// when the variable exists.
void SetVariableAction(RunState& run);

}  // namespace zel::front
