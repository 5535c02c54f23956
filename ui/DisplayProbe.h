// Whether there is a display to show windows on (DisplayProbePosix.cpp,
// DisplayProbeWindows.cpp). A Qt platform plugin that cannot connect ends the process, so the
// window plugin asks here first and falls back to text.
#pragma once

#include <string_view>

namespace zel::ui {

// Whether a window could be shown at all. POSIX systems: DISPLAY or WAYLAND_DISPLAY is set and
// not empty. Windows: the process runs on an interactive window station (not a service's).
// When it is false the report calls open no window and load no window plugin.
bool displayAvailable();

// When the reports take their text forms, as the usage text says it: "Without a display
// (DISPLAY and WAYLAND_DISPLAY unset or empty)" on POSIX systems, "Without an interactive
// desktop (as a service runs)" on Windows.
std::string_view withoutDisplay();

// The display servers of POSIX systems; none answers on Windows.
// display is an X11 DISPLAY value: [host]:number[.screen]; an empty or "unix" host means the
// local socket /tmp/.X11-unix/X<number> (abstract or on disk), any other host TCP 6000+number.
bool x11DisplayReachable(std::string_view display);

// name is a WAYLAND_DISPLAY value: an absolute socket path, or a name under XDG_RUNTIME_DIR.
bool waylandDisplayReachable(std::string_view name);

}  // namespace zel::ui
