// The C entry points of the window plugin, looked up by name after dlopen(). The plugin is
// built from the same tree as its caller, so DebugReport may cross by pointer; the ABI number
// guards against a stale plugin from another build.
#pragma once

#include "Report.h"

#include <cstddef>

namespace zel::ui::plugin {

inline constexpr int kAbiVersion = 2;

// What an entry point answers: the window or box was shown and closed, or no GUI could start
// (no reachable display), in which case the caller falls back to the text form.
inline constexpr int kShown = 0;
inline constexpr int kNoGui = 1;
// The credentials dialog only: the user cancelled it.
inline constexpr int kDeclined = 2;

// Room for a user name or a password in UTF-8, its NUL included: the two runtimes share no
// allocator, so the answer crosses in the caller's buffers.
inline constexpr std::size_t kCredentialBufferSize = 1024;

inline constexpr const char* kAbiVersionSymbol = "zelUiPluginAbiVersion";
inline constexpr const char* kShowDebugWindowSymbol = "zelUiShowDebugWindow";
inline constexpr const char* kShowErrorBoxSymbol = "zelUiShowErrorBox";
inline constexpr const char* kShowFatalErrorSymbol = "zelUiShowFatalError";
inline constexpr const char* kAskCredentialsSymbol = "zelUiAskCredentials";

using AbiVersionFn = int (*)();
using ShowDebugWindowFn = int (*)(const DebugReport* report);
using ShowErrorBoxFn = int (*)(const char* message);
using ShowFatalErrorFn = int (*)(const char* kind, const char* text);
// kShown with user and password filled (each kCredentialBufferSize bytes), kDeclined, kNoGui.
using AskCredentialsFn = int (*)(const char* target, const char* realm, int proxy, char* user, char* password);

}  // namespace zel::ui::plugin
