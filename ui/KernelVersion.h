// The kernel version as the debug window and the text report show it.
#pragma once

#include <string>
#include <string_view>

namespace zel::ui {

// Turns the four hex digits of the probe into "major.minor": 0204 -> 2.04, 1234 -> 12.34,
// 0A0F -> A.0F, 0000 -> 0.00. A leading zero of the major part is dropped, nothing else.
std::string formatKernelVersion(std::string_view hexDigits);

}  // namespace zel::ui
