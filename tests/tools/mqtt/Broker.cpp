/*
 * Runs a mosquitto process for one test. Each constructor picks its ports, writes a configuration
 * into the temporary directory and hands over to start(), which launches the child and returns
 * only once its ports answer. restart() reads the same configuration again, so clients find the
 * broker at the same address. A helper program that fails, or a broker that does not come up, ends
 * in a std::runtime_error carrying the error output or the log.
 */
#include "Broker.h"

#include "FreePort.h"

#include <unistd.h>

#include <stdexcept>

namespace zeltools {
namespace {

// Started by root, mosquitto turns into the user "mosquitto", who cannot read the test's files:
// it stays root then (a broker on loopback for the length of one test).
std::string asRoot() { return geteuid() == 0 ? "user root\n" : ""; }

}  // namespace

Broker::Broker(std::string user, std::string password) : port_(zeltest::freePort()) {
  // Without persistence the retained messages live in the process alone, so a restart() begins
  // with none.
  std::string config = asRoot() + "listener " + std::to_string(port_) + " 127.0.0.1\npersistence false\n";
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

Broker::Broker(WithTls) : port_(zeltest::freePort()), tlsPort_(zeltest::freePort()) {
  const std::string d = dir_.path().string();
  // A CA and a server certificate for 127.0.0.1 signed by it, on elliptic curve keys (fast to make).
  const std::vector<std::vector<std::string>> steps{
      {OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
       "-subj", "/CN=zel test CA", "-keyout", d + "/ca.key", "-out", d + "/ca.pem"},
      {OPENSSL, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=127.0.0.1",
       "-keyout", d + "/server.key", "-out", d + "/server.csr"},
      {OPENSSL, "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
       "-CAcreateserial", "-days", "2", "-extfile", dir_.write("san.ext", "subjectAltName=IP:127.0.0.1\n").string(),
       "-out", d + "/server.pem"},
  };
  // The order matters: the last step signs the request of the second with the CA key and
  // certificate of the first.
  for (const auto& step : steps) {
    const zeltest::RunResult made = zeltest::run(step);
    if (made.exitCode != 0) throw std::runtime_error("openssl failed: " + made.err);
  }
  // The certificate options belong to the listener named last, so they follow the TLS one and the
  // first listener stays plain.
  dir_.write("mosquitto.conf", asRoot() + "persistence false\nallow_anonymous true\nlistener " + std::to_string(port_) +
                                   " 127.0.0.1\nlistener " + std::to_string(tlsPort_) + " 127.0.0.1\ncafile " + d +
                                   "/ca.pem\ncertfile " + d + "/server.pem\nkeyfile " + d + "/server.key\n");
  start();
}

void Broker::start() {
  child_ = std::make_unique<zeltest::Child>(
      std::vector<std::string>{MOSQUITTO, "-c", (dir_.path() / "mosquitto.conf").string()}, false,
      (dir_.path() / "mosquitto.log").string());
  // tlsPort_ is 0 without TLS, and then only the plain port is waited for.
  if (!zeltest::waitForPort(port_, std::chrono::seconds(10)) ||
      (tlsPort_ != 0 && !zeltest::waitForPort(tlsPort_, std::chrono::seconds(10))))
    throw std::runtime_error("mosquitto did not start: " + zeltest::readFile(dir_.path() / "mosquitto.log"));
}

// Resetting an empty pointer does nothing, so restart() also works after stop().
void Broker::stop() { child_.reset(); }

void Broker::restart() {
  stop();
  start();
}

}  // namespace zeltools
