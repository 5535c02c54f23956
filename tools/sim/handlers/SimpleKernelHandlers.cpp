/*
 * Answers questions about the kernel itself, mostly with values that are read from KernelData at
 * the time of the call.
 */
#include "Handlers.h"

#include "api/UZELSimpleKernel.h"

namespace zel::sim {

void addSimpleKernelHandlers(Dispatcher& dispatch, KernelData& data) {
  dispatch.on(ops::GetKernelVersion, [&data] { return data.version; });
  dispatch.on(ops::GetKernelDir, [&data] { return data.kernelDir; });
  dispatch.on(ops::GetKernelRunlevel, [&data] { return data.runlevel; });
  // Taken from the clock at each call, not from data; the optional is always filled here.
  dispatch.on(ops::GetKernelTicktime, [] { return std::optional<DateTime>(now()); });
  dispatch.on(ops::GetLicensee, [&data] { return data.licensee; });
  dispatch.on(ops::GetLiveUpdateVersion, [&data] { return data.liveUpdateVersion; });
  // The call log shows the message.
  dispatch.on(ops::LogMessage, [](std::int32_t, ID, const std::string&, const std::string&) {});
}

}  // namespace zel::sim
