// The run's debug records: one TDebug per processed -RUN or -SET, in processing order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TDebug {
  std::string Action;     // "Run" or "Set"
  std::string Parameter;  // the script or variable word as it stood on the command line
  std::uint16_t ID = 0;   // low 16 bits of the resolved ID
  bool Success = false;
  std::string Message;  // script output, failure text, or empty
};

using TDebugList = std::vector<TDebug>;
