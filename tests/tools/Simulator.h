// The simulator as a process for the tool tests, on a port of its own choosing.
#pragma once

#include "Process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeltools {

// The simulator with extra arguments (a data file, --log), stopped when destroyed.
class Simulator {
 public:
  explicit Simulator(const std::vector<std::string>& extraArgs = {});
  [[nodiscard]] std::uint16_t port() const { return port_; }
  zeltest::Child& process() { return *child_; }

  // Stops it (SIGTERM), as a kernel that goes away.
  void stop();
  // Starts it again on the same port with the same arguments: the data it was given, none of
  // the writes and sessions of the one before.
  void start();

 private:
  void launch(const std::string& port);

  std::vector<std::string> extraArgs_;
  std::unique_ptr<zeltest::Child> child_;
  std::uint16_t port_ = 0;
};

}  // namespace zeltools
