// zelcall's watch and wait: variables followed as they change, through the library's watch
// (access/VariableWatch.h), and a wait until a variable holds a value.
#pragma once

#include "ZelcallOptions.h"

#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace zel::zelcall {

// watch [NAME-OR-ID ...]: one line per change on out, flushed at once; stderr lines through
// tell. Returns 0 after --count changes or Ctrl-C, kTimeLimit after --max-wait, or the exit code
// of the failure that ended it (a name that does not resolve: before anything is watched).
int runWatch(std::span<const std::string> words, const Settings& settings, const Target& target, std::FILE* out,
             const std::function<void(const std::string&)>& tell);

// wait NAME-OR-ID VALUE: 0 once the variable holds VALUE, kTimeLimit after --max-wait.
int runWait(std::span<const std::string> words, const Settings& settings, const Target& target,
            const std::function<void(const std::string&)>& tell);

}  // namespace zel::zelcall
