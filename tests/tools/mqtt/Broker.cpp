#include "Broker.h"

#include "FreePort.h"

#include <stdexcept>

namespace zeltools {

Broker::Broker(std::string user, std::string password) : port_(zeltest::freePort()) {
  std::string config = "listener " + std::to_string(port_) + " 127.0.0.1\npersistence false\n";
  if (user.empty()) {
    config += "allow_anonymous true\n";
  } else {
    const std::string file = (dir_.path() / "passwords").string();
    const zeltest::RunResult made = zeltest::run({MOSQUITTO_PASSWD, "-c", "-b", file, user, password});
    if (made.exitCode != 0) throw std::runtime_error("mosquitto_passwd failed: " + made.err);
    config += "allow_anonymous false\npassword_file " + file + "\n";
  }
  dir_.write("mosquitto.conf", config);
  start();
}

void Broker::start() {
  child_ = std::make_unique<zeltest::Child>(
      std::vector<std::string>{MOSQUITTO, "-c", (dir_.path() / "mosquitto.conf").string()}, false,
      (dir_.path() / "mosquitto.log").string());
  if (!zeltest::waitForPort(port_, std::chrono::seconds(10)))
    throw std::runtime_error("mosquitto did not start: " + zeltest::readFile(dir_.path() / "mosquitto.log"));
}

void Broker::stop() { child_.reset(); }

void Broker::restart() {
  stop();
  start();
}

}  // namespace zeltools
