// What every system's runner shares (ProcessPosix.cpp, ProcessWindows.cpp).
#include "Process.h"

namespace zeltest {

RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  RunOptions options;
  options.limit = limit;
  return run(argv, options);
}

}  // namespace zeltest
