// The simulator as a process for the tool tests, on a port of its own choosing.
#pragma once

#include "Process.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeltools {

// The simulator with extra arguments (a data file, --log), stopped when destroyed.
class Simulator {
 public:
  explicit Simulator(const std::vector<std::string>& extraArgs = {});
  [[nodiscard]] std::uint16_t port() const { return port_; }
  zeltest::Child& process() { return child_; }

 private:
  zeltest::Child child_;
  std::uint16_t port_ = 0;
};

}  // namespace zeltools
