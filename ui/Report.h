// How a run ends on the screen: the debug window, the error box, the last-resort report.
// Qt is loaded only inside these calls (a plugin opened on demand); without a display
// (displayAvailable(), DisplayProbe.h) each one falls back to text (stdout for the debug
// report, stderr for the boxes) and loads no Qt.
// All texts are in the locale's codeset, as the front end keeps them.
#pragma once

#include "DisplayProbe.h"
#include "UDebug.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zel::ui {

struct DebugReport {
  std::string host;
  std::int32_t port = 0;
  std::string kernelVersion;  // four hex digits, "0000" after a failed probe
  bool connected = false;
  std::shared_ptr<const TDebugList> list;
};

// Shows the debug window until the user closes it; headless: the text report on stdout.
void showDebugWindow(const DebugReport& report);
// Modal error box with one OK button; headless: the message and a newline on stderr.
void showErrorBox(const std::string& message);
// Last-resort report of an error nothing caught; headless: "<kind>: <text>" on stderr.
void showFatalError(const std::string& kind, const std::string& text);

}  // namespace zel::ui
