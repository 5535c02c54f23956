#include "Process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::vector<char*> cArgs(const std::vector<std::string>& strings) {
  std::vector<char*> v;
  for (const std::string& s : strings) v.push_back(const_cast<char*>(s.c_str()));
  v.push_back(nullptr);
  return v;
}

// The environment of a child, made before the fork: nothing that allocates runs after it.
std::vector<std::string> childEnvironment(const RunOptions& options) {
  std::vector<std::string> env;
  const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  const auto replaced = [&](std::string_view name) {
    for (const std::string& u : options.unsetEnv)
      if (u == name) return true;
    for (const std::string& s : options.setEnv)
      if (nameOf(s) == name) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!replaced(nameOf(*e))) env.emplace_back(*e);
  env.insert(env.end(), options.setEnv.begin(), options.setEnv.end());
  return env;
}

// fork(), after flushing what the test process has buffered: the child must not write it a
// second time.
pid_t forkFlushed() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

int decodeStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Waits for the child up to the deadline; true when it exited (status filled).
bool waitUntil(pid_t pid, Clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Forks a child with pipes for its standard streams and the options' environment, runs
// inChild(envp) there (it must not return), feeds the input, collects both outputs until the
// child ends or the limit passes (then kills it).
template <class InChild>
RunResult runChild(const RunOptions& options, InChild&& inChild) {
  const std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> env = cArgs(envStrings);
  int out[2];
  int err[2];
  int in[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe(in) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = forkFlushed();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (options.newSession) ::setsid();
    inChild(env.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Small inputs only: the child reads them before it writes much. A child that never reads
  // them must not end the test with SIGPIPE.
  if (!options.input.empty()) ::signal(SIGPIPE, SIG_IGN);
  for (std::size_t done = 0; done < options.input.size();) {
    const ssize_t n = ::write(in[1], options.input.data() + done, options.input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  RunResult result;
  const auto deadline = Clock::now() + options.limit;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && Clock::now() < deadline) {
    if (::poll(fds, 2, remainingMs(deadline)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  for (const pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  if (!waitUntil(pid, deadline, status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    result.exitCode = -1;
    return result;
  }
  result.exitCode = decodeStatus(status);
  return result;
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  std::vector<char*> args = cArgs(argv);
  // A failed exec shows as exit code 127, as from a shell.
  return runChild(options, [&](char** envp) { ::execve(args[0], args.data(), envp); });
}

RunResult runOnTerminal(const std::vector<std::string>& argv, const std::vector<TerminalAnswer>& answers,
                        const RunOptions& options) {
  const std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> env = cArgs(envStrings);
  std::vector<char*> args = cArgs(argv);
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
  const std::string slaveName = ::ptsname(master);
  const pid_t pid = forkFlushed();
  if (pid == 0) {
    // A session leader without a terminal takes the first one it opens as its own.
    ::setsid();
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    if (slave < 0) ::_exit(126);
    for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
    if (slave > 2) ::close(slave);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  RunResult result;
  const auto deadline = Clock::now() + options.limit;
  std::size_t answeredUpTo = 0;  // what the terminal showed before the last answer
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, remainingMs(deadline)) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child and everything it started closed the terminal
    result.out.append(buf, static_cast<std::size_t>(n));
    const std::string_view fresh = std::string_view(result.out).substr(answeredUpTo);
    for (const TerminalAnswer& a : answers) {
      if (!fresh.ends_with(a.prompt)) continue;
      if (::write(master, a.typed.data(), a.typed.size()) < 0) break;
      answeredUpTo = result.out.size();
      break;
    }
  }
  ::close(master);
  int status = 0;
  if (!waitUntil(pid, deadline, status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return result;
  }
  result.exitCode = decodeStatus(status);
  return result;
}

RunResult runInChild(const std::function<int()>& body, const RunOptions& options) {
  return runChild(options, [&](char** envp) {
    environ = envp;
    const int code = runBody(body);
    // _exit: the copy must not run the test framework's exit handlers a second time.
    ::_exit(code);
  });
}

struct Child::System {
  pid_t pid = -1;
  int out = -1;
};

bool stopsBySignal() { return true; }

Child::Child(const std::vector<std::string>& argv, bool captureStdout, const std::string& outputFile)
    : system_(std::make_unique<System>()) {
  std::vector<char*> args = cArgs(argv);
  int out[2] = {-1, -1};
  if (captureStdout && ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  system_->pid = ::fork();
  if (system_->pid < 0) throw std::runtime_error("fork failed");
  if (system_->pid == 0) {
    if (captureStdout) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
    } else if (!outputFile.empty()) {
      const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
      }
    }
    // Its own process group, so that a stop reaches what a start script runs.
    ::setpgid(0, 0);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (captureStdout) {
    ::close(out[1]);
    system_->out = out[0];
  }
}

Child::~Child() {
  if (!exited_) stop(SIGTERM, std::chrono::seconds(5));
  if (system_->out >= 0) ::close(system_->out);
}

pid_t Child::pid() const { return system_->pid; }

bool Child::running() {
  if (exited_) return false;
  int status = 0;
  if (::waitpid(system_->pid, &status, WNOHANG) == system_->pid) exited_ = true;
  return !exited_;
}

std::string Child::readLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (const std::size_t nl = pending_.find('\n'); nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    pollfd p{system_->out, POLLIN, 0};
    if (system_->out < 0 || ::poll(&p, 1, remainingMs(deadline)) <= 0) return {};
    char buf[1024];
    const ssize_t n = ::read(system_->out, buf, sizeof buf);
    if (n <= 0) return {};
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

int Child::stop(int signal, std::chrono::milliseconds limit) {
  if (exited_) return -1;
  ::kill(system_->pid, signal);
  int status = 0;
  if (!waitUntil(system_->pid, Clock::now() + limit, status)) {
    ::kill(-system_->pid, SIGKILL);
    ::kill(system_->pid, SIGKILL);
    ::waitpid(system_->pid, &status, 0);
    exited_ = true;
    return -1;
  }
  exited_ = true;
  // A start script's server may run on in the child's group; it goes with it.
  ::kill(-system_->pid, SIGTERM);
  return decodeStatus(status);
}

}  // namespace zeltest
