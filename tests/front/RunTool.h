// Runs the real ZELCommand binary as a user would, without a display, and captures what it
// printed and how it ended.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zeltest {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program with the arguments; DISPLAY and WAYLAND_DISPLAY are removed from the
// environment, and each extra "NAME=value" is set (LC_ALL to pick a locale).
ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnv = {});

}  // namespace zeltest
