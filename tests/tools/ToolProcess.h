// Child processes for the tool tests: run a program to completion capturing its output, or
// keep a server (the simulator, the PHP peer) running for the length of a test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zeltools {

struct RunResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs argv[0] with the arguments and waits for it (killed after the limit).
RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds limit = std::chrono::seconds(30));

// What else a run may need: environment changes and a standard input.
struct RunOptions {
  std::vector<std::string> setEnv;    // NAME=VALUE, replacing an inherited NAME
  std::vector<std::string> unsetEnv;  // NAME
  std::string input;                  // standard input (empty: nothing, at end of file at once)
  bool newSession = false;            // setsid(): no controlling terminal, as from cron or a desktop
  std::chrono::milliseconds limit = std::chrono::seconds(30);
};
RunResult run(const std::vector<std::string>& argv, const RunOptions& options);

// A child running in the background; stopped (SIGTERM, then SIGKILL) when destroyed.
class Child {
 public:
  // With captureStdout the child's stdout is a pipe that readLine() reads; with an output
  // file, what it writes to stdout and stderr goes there instead.
  Child(const std::vector<std::string>& argv, bool captureStdout, const std::string& outputFile = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // One line of the child's stdout, without its newline; empty when none came in time.
  std::string readLine(std::chrono::milliseconds limit);
  // Sends the signal and waits for the exit; the exit code, or -1 for a death by signal or
  // no exit within the limit.
  int stop(int signal, std::chrono::milliseconds limit = std::chrono::seconds(10));
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] bool running();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  bool exited_ = false;
};

// The simulator on a port of its own choosing, with extra arguments (a data file, --log).
class Simulator {
 public:
  explicit Simulator(const std::vector<std::string>& extraArgs = {});
  [[nodiscard]] std::uint16_t port() const { return port_; }
  Child& process() { return child_; }

 private:
  Child child_;
  std::uint16_t port_ = 0;
};

// A loopback port that nothing listens on (bound and released again).
std::uint16_t freePort();
// A socket listening on a free loopback port; its descriptor, and the port in `port`.
int listenOnLoopback(std::uint16_t& port);
// Polls until something accepts connections on the loopback port.
bool waitForPort(std::uint16_t port, std::chrono::milliseconds limit);

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);

}  // namespace zeltools
