// Whether the display that the environment names answers. A Qt platform plugin that cannot
// connect ends the process, so the window plugin asks here first and falls back to text.
#pragma once

#include <string_view>

namespace zel::ui {

// display is an X11 DISPLAY value: [host]:number[.screen]; an empty or "unix" host means the
// local socket /tmp/.X11-unix/X<number> (abstract or on disk), any other host TCP 6000+number.
bool x11DisplayReachable(std::string_view display);

// name is a WAYLAND_DISPLAY value: an absolute socket path, or a name under XDG_RUNTIME_DIR.
bool waylandDisplayReachable(std::string_view name);

}  // namespace zel::ui
