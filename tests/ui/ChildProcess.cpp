/*
 * Runs a function in a forked copy of the process and returns its exit code and output. The child
 * writes into two temporary files that the parent reads after waiting for it, so long output
 * cannot block the child as a full pipe would. A separate check searches the process's memory map
 * for Qt.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace zel::ui::test {
namespace {

class TempFile {
 public:
  TempFile() {
    fd_ = ::mkstemp(path_.data());
    if (fd_ < 0) {
      throw std::runtime_error("mkstemp failed");
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_ = "/tmp/zel-ui-test-XXXXXX";
  int fd_ = -1;
};

}  // namespace

ChildResult runInChild(const std::vector<EnvironmentChange>& environment, const std::function<int()>& body) {
  const TempFile out;
  const TempFile err;
  // Text still buffered at the fork would be copied into the child and end up in its capture file
  // too.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    ::dup2(out.fd(), STDOUT_FILENO);
    ::dup2(err.fd(), STDERR_FILENO);
    for (const auto& [name, value] : environment) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    const int code = body();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // _exit: the child must not run the test framework's exit handlers a second time.
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal yields -1. A normal exit keeps only the low 8 bits, so 256 reads as
  // 0.
  return {out.contents(), err.contents(), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

bool qtMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libQt6") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace zel::ui::test
