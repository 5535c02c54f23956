// What every system's runner shares (ProcessPosix.cpp, ProcessWindows.cpp).
#include "Process.h"

#include <cstdio>
#include <exception>
#include <iostream>

namespace zeltest {

RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  RunOptions options;
  options.limit = limit;
  return run(argv, options);
}

int runBody(const std::function<int()>& body) {
  // Stays 125 when body throws, as the assignment is then skipped.
  int code = 125;
  try {
    code = body();
  } catch (const std::exception& e) {
    std::cerr << "exception in the child: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "exception in the child\n";
  }
  // The runners end the child with _exit or TerminateProcess, which flush no streams, so output
  // still buffered here would be lost.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return code;
}

}  // namespace zeltest
