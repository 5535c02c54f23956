/*
 * Answers the kernel's identity calls straight from the fields of the kernel data, which the
 * handlers hold by reference and which must therefore outlive them.
 */
#include "Handlers.h"

#include "api/UZELSimpleKernel.h"

namespace zel::sim {

void addSimpleKernelHandlers(Dispatcher& dispatch, KernelData& data) {
  const std::string_view k = "IZELSimpleKernel";
  dispatch.on(k, "GetKernelVersion", [&data](Call& c) { c.result<ID>(data.version); });
  dispatch.on(k, "GetKernelDir", [&data](Call& c) { c.result(data.kernelDir); });
  dispatch.on(k, "GetKernelRunlevel", [&data](Call& c) { c.result(data.runlevel); });
  // Read from the clock at each call, so unlike the other answers it does not come from the data.
  dispatch.on(k, "GetKernelTicktime", [](Call& c) { c.result(std::optional<DateTime>(now())); });
  dispatch.on(k, "GetLicensee", [&data](Call& c) { c.result(data.licensee); });
  dispatch.on(k, "GetLiveUpdateVersion", [&data](Call& c) { c.result(data.liveUpdateVersion); });
  dispatch.on(k, "LogMessage", [](Call&) {});  // the call log shows the message
}

}  // namespace zel::sim
