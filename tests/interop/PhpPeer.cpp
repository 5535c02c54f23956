/*
 * Runs the peer's start script as a child process and reads back the log it writes. Each start has
 * a generation number that names its log directory and its server output file, so calls() and
 * callCount() see the current process only. The port is picked once and kept over restarts.
 */
#include "PhpPeer.h"

#include "FreePort.h"
#include "PeerCheck.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zelinterop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

}  // namespace

PhpPeer::PhpPeer(const std::string& data, bool exactDoubles) : port_(zeltest::freePort()), exactDoubles_(exactDoubles) {
  start(data);
}

PhpPeer::~PhpPeer() = default;

void PhpPeer::start(const std::string& data) {
  // Empty text leaves the data.json already there, so restart() without data serves the previous
  // data file again.
  if (!data.empty()) dir_.write("data.json", data);
  const fs::path log = dir_.path() / ("log" + std::to_string(generation_));
  std::vector<std::string> argv{"/bin/sh", (peerDir() / "start").string(), std::to_string(port_),
                                (dir_.path() / "data.json").string(), log.string()};
  if (exactDoubles_) {
    // An ini file of ours after PHP's own (a leading ":" keeps the default directory).
    fs::create_directories(dir_.path() / "php.d");
    dir_.write("php.d/precision.ini", "precision=17\n");
    const char* scan = std::getenv("PHP_INI_SCAN_DIR");
    // env goes in front of the command, so the setting reaches the child alone and not the test
    // process.
    argv.insert(argv.begin(), {"/usr/bin/env", "PHP_INI_SCAN_DIR=" + std::string(scan != nullptr ? scan : "") + ":" +
                                                   (dir_.path() / "php.d").string()});
  }
  process_ = std::make_unique<zeltest::Child>(
      argv, false, (dir_.path() / ("server" + std::to_string(generation_) + ".txt")).string());
  if (!zeltest::waitForPort(port_, 20s)) throw std::runtime_error("the PHP peer did not start");
}

void PhpPeer::restart(const std::string& data) {
  // The old process has to go first, since the new one listens on the same port.
  process_.reset();
  std::error_code ignored;
  fs::remove_all(dir_.path() / ("log" + std::to_string(generation_)), ignored);
  ++generation_;
  start(data);
}

std::vector<nlohmann::json> PhpPeer::calls() const {
  std::vector<nlohmann::json> lines;
  std::ifstream in(dir_.path() / ("log" + std::to_string(generation_)) / "calls.jsonl", std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::size_t PhpPeer::callCount() const {
  // Counts lines without parsing them; a log file that does not exist yet gives 0.
  std::ifstream in(dir_.path() / ("log" + std::to_string(generation_)) / "calls.jsonl", std::ios::binary);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

}  // namespace zelinterop
