// The display on Windows: none yet. The windows there are to be native ones; until they exist
// every report takes its text form, as on a POSIX system without a display. The native windows
// answer here when they come (an interactive desktop), with no change to the callers.
#include "DisplayProbe.h"

namespace zel::ui {

bool displayAvailable() { return false; }

std::string_view withoutDisplay() { return "Without windows of its own (none on Windows yet)"; }

// No X11 or Wayland server answers a Windows program.
bool x11DisplayReachable(std::string_view) { return false; }
bool waylandDisplayReachable(std::string_view) { return false; }

}  // namespace zel::ui
