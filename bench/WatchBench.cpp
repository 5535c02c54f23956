// zelcall watch against the simulator, whole: the latency from another client's write to the
// line on zelcall's stdout (median and 99th percentile over 1,000 writes, at the default
// interval), the CPU of a watch over 10,000 variables while nothing changes, and a burst of
// 10,000 writes (what is reported, and zelcall's peak memory).
//
//   watch-bench ZELCALL ZEL-KERNEL-SIM [IDLE-SECONDS]
//
// A POSIX program: it starts both as child processes and reads /proc for their CPU and memory.
#include "api/UZELVariableManager.h"
#include "kernel/UZELKernel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child process whose stdout is read line by line.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
      throw std::runtime_error("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line, without its newline; throws after the time limit.
  std::string line(std::chrono::milliseconds limit = 30s) {
    const auto end = Clock::now() + limit;
    for (;;) {
      if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) throw std::runtime_error("no line in time");
      char chunk[65536];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("the child's output ended");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Every whole line that arrives within the time.
  std::vector<std::string> linesFor(std::chrono::milliseconds limit) {
    std::vector<std::string> lines;
    try {
      const auto end = Clock::now() + limit;
      while (Clock::now() < end)
        lines.push_back(line(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now())));
    } catch (const std::runtime_error&) {}
    return lines;
  }

  [[nodiscard]] pid_t pid() const { return pid_; }
  // User and system CPU so far, in seconds.
  [[nodiscard]] double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
      if (i == 14 || i == 15) ticks += std::stol(f);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  // Peak resident memory, in KiB.
  [[nodiscard]] long peakKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string l; std::getline(status, l);)
      if (l.starts_with("VmHWM:")) return std::stol(l.substr(6));
    return 0;
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string buffer_;
};

// The data file: Counter 10000 (integer) and 9,999 more integer variables.
std::string writeData() {
  char path[] = "/tmp/watch-bench-XXXXXX.json";
  const int fd = ::mkstemps(path, 5);
  if (fd < 0) throw std::runtime_error("mkstemps");
  std::string json = R"({"variables": [)";
  for (int id = 10000; id < 20000; ++id) {
    if (id > 10000) json += ",";
    json += R"({"id": )" + std::to_string(id) + R"(, "name": "V)" + std::to_string(id) +
            R"(", "type": "vtInteger", "value": 0})";
  }
  json += "]}";
  if (::write(fd, json.data(), json.size()) != static_cast<ssize_t>(json.size())) throw std::runtime_error("write");
  ::close(fd);
  return path;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: watch-bench ZELCALL ZEL-KERNEL-SIM [IDLE-SECONDS]\n";
    return 2;
  }
  const std::string zelcall = argv[1];
  const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 60;
  const std::string data = writeData();
  Child sim({argv[2], "--port", "0", data});
  const std::string listening = sim.line();
  const std::string port = listening.substr(listening.rfind(':') + 1);
  zel::TZELKernel writer("127.0.0.1", std::stoi(port));
  const auto variables = writer.GetVariableManager();
  const std::vector<std::string> call{zelcall, "-P", port, "watch", "--json", "--initial"};

  {  // Latency: each write waits for its line, so none come together. Written at once after the
     // line, a write comes just after a fetch (the worst phase); after a random pause of up to
     // one interval, at any point of the cycle, as writes come in a house.
    std::vector<std::string> args = call;
    args.push_back("10000");
    Child watch(args);
    watch.line();  // the initial line: the watch runs
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pauseMs(0, 100);
    for (const bool pause : {false, true}) {
      std::vector<double> ms;
      for (int i = 1; i <= 1000; ++i) {
        if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
        const auto t0 = Clock::now();
        variables->WriteVariableInteger(10000, pause ? i : -i);
        watch.line();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
      std::printf("latency write -> line, 1000 writes, default interval, %s: median %.1f ms, p99 %.1f ms\n",
                  pause ? "at any point of the cycle" : "just after a fetch", percentile(ms, 0.5),
                  percentile(ms, 0.99));
    }
  }
  {  // Idle by polling every second instead of a session: every variable read each time.
    std::vector<std::string> args = call;
    args.insert(args.end(), {"--poll", "1"});
    Child watch(args);
    for (int i = 0; i < 10000; ++i) watch.line();
    const double before = watch.cpuSeconds();
    const double simBefore = sim.cpuSeconds();
    const int seconds = std::max(idleSeconds / 3, 5);
    watch.linesFor(std::chrono::seconds(seconds));
    std::printf("idle watch of 10000 variables with --poll 1: zelcall %.3f s CPU per minute, simulator %.3f s\n",
                (watch.cpuSeconds() - before) * 60.0 / seconds, (sim.cpuSeconds() - simBefore) * 60.0 / seconds);
  }
  {  // Idle: every variable watched, nothing written.
    Child watch(call);
    for (int i = 0; i < 10000; ++i) watch.line();
    const double zelcallBefore = watch.cpuSeconds();
    const double simBefore = sim.cpuSeconds();
    watch.linesFor(std::chrono::seconds(idleSeconds));
    const double scale = 60.0 / idleSeconds;
    std::printf("idle watch of 10000 variables: zelcall %.3f s CPU per minute, simulator %.3f s per minute\n",
                (watch.cpuSeconds() - zelcallBefore) * scale, (sim.cpuSeconds() - simBefore) * scale);

    // Burst: 10,000 writes, one to each variable, as fast as one client goes.
    for (int id = 10000; id < 20000; ++id) variables->WriteVariableInteger(static_cast<std::uint16_t>(id), 7);
    std::vector<std::string> lines = watch.linesFor(3s);
    std::size_t sevens = 0;
    for (const std::string& l : lines) sevens += l.find("\"value\":7,") != std::string::npos ? 1 : 0;
    std::printf(
        "burst of 10000 writes to 10000 variables: %zu lines, %zu with the value written; zelcall peak RSS %ld KiB\n",
        lines.size(), sevens, watch.peakKiB());

    // Burst: 10,000 writes to one variable.
    for (int i = 1; i <= 10000; ++i) variables->WriteVariableInteger(10000, 100000 + i);
    lines = watch.linesFor(2s);
    std::printf("burst of 10000 writes to one variable: %zu lines, the last %s; zelcall peak RSS %ld KiB\n",
                lines.size(), lines.empty() ? "(none)" : lines.back().c_str(), watch.peakKiB());
  }
  ::unlink(data.c_str());
  return 0;
}
