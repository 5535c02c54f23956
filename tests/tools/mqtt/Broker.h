// Debian's mosquitto as the broker of a test: on a free loopback port, with a configuration of
// the test's own (anonymous clients, or a password file), stopped when destroyed.
#pragma once

#include "Process.h"
#include "TempDir.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zeltools {

class Broker {
 public:
  // With a user, only that user with that password is let in.
  explicit Broker(std::string user = {}, std::string password = {});
  // Anonymous, with a second listener for TLS: its certificate (for 127.0.0.1) signed by a CA of
  // the test's own, whose certificate caFile() holds.
  struct WithTls {};
  explicit Broker(WithTls);
  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] std::uint16_t tlsPort() const { return tlsPort_; }
  [[nodiscard]] std::string caFile() const { return (dir_.path() / "ca.pem").string(); }
  // Stops the broker (its retained messages go with it) and starts it again on the same port.
  void restart();
  void stop();

 private:
  void start();
  zeltest::TempDir dir_;
  std::uint16_t port_ = 0;
  std::uint16_t tlsPort_ = 0;
  std::unique_ptr<zeltest::Child> child_;
};

}  // namespace zeltools
