// The display on Windows: the process's window station. An interactive one (the user's
// desktop) shows windows; a service's does not, and there every report takes its text form.
#include "DisplayProbe.h"

#include <windows.h>

namespace zel::ui {

bool displayAvailable() {
  USEROBJECTFLAGS flags{};
  DWORD size = 0;
  const HWINSTA station = ::GetProcessWindowStation();
  if (station == nullptr || !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &size)) return false;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

std::string_view withoutDisplay() { return "Without an interactive desktop (as a service runs)"; }

// No X11 or Wayland server answers a Windows program.
bool x11DisplayReachable(std::string_view) { return false; }
bool waylandDisplayReachable(std::string_view) { return false; }

}  // namespace zel::ui
