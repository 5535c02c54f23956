#include "Simulator.h"

#include <chrono>
#include <stdexcept>

namespace zeltools {

Simulator::Simulator(const std::vector<std::string>& extraArgs)
    : child_(
          [&] {
            std::vector<std::string> argv{ZEL_KERNEL_SIM, "--port", "0"};
            argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
            return argv;
          }(),
          true) {
  const std::string line = child_.readLine(std::chrono::seconds(20));
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) throw std::runtime_error("the simulator did not start: '" + line + "'");
  port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

}  // namespace zeltools
