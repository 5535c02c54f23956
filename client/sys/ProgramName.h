// The name the running program goes by, for the head of its messages ("zelcall: ...").
#pragma once

#include <string>

namespace zel {

// The program file's name without its directory (and on Windows without ".exe"); in UTF-8 on
// Windows, as the system gives it elsewhere.
[[nodiscard]] const std::string& programName();

}  // namespace zel
