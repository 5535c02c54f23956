/*
 * Runs the simulator as a child process and learns its port from the first line it prints. The
 * first launch passes port 0 and leaves the choice open; a restart passes the port found then, so
 * clients can reconnect.
 */
#include "Simulator.h"

#include <chrono>
#include <stdexcept>

namespace zeltools {

Simulator::Simulator(const std::vector<std::string>& extraArgs) : extraArgs_(extraArgs) { launch("0"); }

void Simulator::launch(const std::string& port) {
  std::vector<std::string> argv{ZEL_KERNEL_SIM, "--port", port};
  argv.insert(argv.end(), extraArgs_.begin(), extraArgs_.end());
  child_ = std::make_unique<zeltest::Child>(argv, true);
  const std::string line = child_->readLine(std::chrono::seconds(20));
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) throw std::runtime_error("the simulator did not start: '" + line + "'");
  port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

void Simulator::stop() { child_.reset(); }

void Simulator::start() {
  // launch() creates the new child before its assignment drops the old one, so without this reset
  // both would want the same port.
  child_.reset();
  launch(std::to_string(port_));
}

}  // namespace zeltools
