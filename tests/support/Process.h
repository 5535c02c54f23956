// Child processes for tests: run a program (or a piece of the test itself) to completion,
// capturing what it writes and how it ends, or keep a server running for the length of a test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeltest {

struct RunResult {
  int exitCode = -1;  // -1 when the child did not exit normally (a signal, or killed at the limit)
  std::string out;
  std::string err;
};

// How a child runs: its environment, its standard input, its session, how long it may take.
struct RunOptions {
  std::vector<std::string> setEnv;    // NAME=VALUE, replacing an inherited NAME
  std::vector<std::string> unsetEnv;  // NAME
  std::string input;                  // standard input (empty: nothing, at end of file at once)
  bool newSession = false;            // setsid(): no controlling terminal, as from cron or a desktop
  std::chrono::milliseconds limit = std::chrono::seconds(30);  // then the child is killed

  // The same changes, one at a time, for options written in one expression.
  RunOptions& set(const std::string& name, const std::string& value) {
    setEnv.push_back(name + "=" + value);
    return *this;
  }
  RunOptions& unset(const std::string& name) {
    unsetEnv.push_back(name);
    return *this;
  }
};

// Runs argv[0] (a path) with the arguments and waits for it.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});
RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// Runs argv[0] in a new session whose controlling terminal (and standard input, output and
// error) is a pseudo-terminal, and types an answer whenever what the terminal shows ends with
// one of the prompts; out is everything the terminal showed (line ends as a terminal writes
// them, "\r\n"), err stays empty.
struct TerminalAnswer {
  std::string prompt;  // "User name: "
  std::string typed;   // "admin\n"
};
RunResult runOnTerminal(const std::vector<std::string>& argv, const std::vector<TerminalAnswer>& answers,
                        const RunOptions& options = {});

// Runs body in a forked copy of the test process, whose exit code is what body returns, so
// that environment changes and loaded libraries stay in the copy. An exception leaving body
// is reported on the copy's stderr and ends it with 125.
RunResult runInChild(const std::function<int()>& body, const RunOptions& options = {});

// For the runners: runs body in the child and flushes every stream; its exit code, or 125 when
// an exception left it (reported on stderr).
int runBody(const std::function<int()>& body);

// A program running in the background; stopped (SIGTERM, then SIGKILL) when destroyed.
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
  [[nodiscard]] pid_t pid() const;
  [[nodiscard]] bool running();

 private:
  struct System;  // the system's handles of the running program
  std::unique_ptr<System> system_;
  std::string pending_;
  bool exited_ = false;
};

// Whether a program here is stopped by a signal it can catch (POSIX), or only ended from
// outside (Windows, where a console program shares no signal with a test that started it).
bool stopsBySignal();

}  // namespace zeltest
