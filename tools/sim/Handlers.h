// The simulated kernel's operations, one group per service; each group adds its handlers to
// the dispatch table, working on the data they are given.
#pragma once

#include "Dispatch.h"
#include "KernelData.h"

namespace zel::sim {

void addSimpleKernelHandlers(Dispatcher& dispatch, KernelData& data);
void addVariableHandlers(Dispatcher& dispatch, KernelData& data);
void addScriptHandlers(Dispatcher& dispatch, KernelData& data);
void addScriptEngineHandlers(Dispatcher& dispatch, KernelData& data);

// Every group: a service the simulator answers is one more entry.
inline constexpr void (*kHandlerGroups[])(Dispatcher&, KernelData&) = {addSimpleKernelHandlers, addVariableHandlers,
                                                                       addScriptHandlers, addScriptEngineHandlers};

}  // namespace zel::sim
