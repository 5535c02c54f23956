// The simulated kernel's operations, one group per service; each group adds its handlers to
// the dispatch table, working on the data they are given.
#pragma once

#include "tools/sim/Dispatch.h"
#include "tools/sim/KernelData.h"

namespace zel::sim {

void addSimpleKernelHandlers(Dispatcher& dispatch, KernelData& data);
void addVariableHandlers(Dispatcher& dispatch, KernelData& data);
void addScriptHandlers(Dispatcher& dispatch, KernelData& data);
void addScriptEngineHandlers(Dispatcher& dispatch, KernelData& data);
void addModuleLoaderHandlers(Dispatcher& dispatch, KernelData& data);
void addModuleHandlers(Dispatcher& dispatch, KernelData& data);
void addInstanceHandlers(Dispatcher& dispatch, KernelData& data);
void addDataHandlerHandlers(Dispatcher& dispatch, KernelData& data);
void addSessionHandlers(Dispatcher& dispatch, KernelData& data);

void addObjectManagerHandlers(Dispatcher& dispatch, KernelData& data);
void addEventHandlers(Dispatcher& dispatch, KernelData& data);
void addMediaHandlers(Dispatcher& dispatch, KernelData& data);
void addTimerHandlers(Dispatcher& dispatch, KernelData& data);

// Every group: a service the simulator answers is one more entry.
inline constexpr void (*kHandlerGroups[])(Dispatcher&, KernelData&) = {
    addSimpleKernelHandlers,  addVariableHandlers, addScriptHandlers,   addScriptEngineHandlers,
    addObjectManagerHandlers, addEventHandlers,    addMediaHandlers,    addTimerHandlers,
    addModuleLoaderHandlers,  addModuleHandlers,   addInstanceHandlers, addDataHandlerHandlers,
    addSessionHandlers,
};

}  // namespace zel::sim
