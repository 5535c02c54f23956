// The C entry points of the window plugin, looked up by name after dlopen(). The plugin is
// built from the same tree as its caller, so DebugReport may cross by pointer; the ABI number
// guards against a stale plugin from another build.
#pragma once

#include "Report.h"

namespace zel::ui::plugin {

inline constexpr int kAbiVersion = 1;

// What an entry point answers: the window or box was shown and closed, or no GUI could start
// (no reachable display), in which case the caller falls back to the text form.
inline constexpr int kShown = 0;
inline constexpr int kNoGui = 1;

inline constexpr const char* kAbiVersionSymbol = "zelUiPluginAbiVersion";
inline constexpr const char* kShowDebugWindowSymbol = "zelUiShowDebugWindow";
inline constexpr const char* kShowErrorBoxSymbol = "zelUiShowErrorBox";
inline constexpr const char* kShowFatalErrorSymbol = "zelUiShowFatalError";

using AbiVersionFn = int (*)();
using ShowDebugWindowFn = int (*)(const DebugReport* report);
using ShowErrorBoxFn = int (*)(const char* message);
using ShowFatalErrorFn = int (*)(const char* kind, const char* text);

}  // namespace zel::ui::plugin
