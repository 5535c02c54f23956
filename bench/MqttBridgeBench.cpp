// zel-mqtt's figures, against Debian's mosquitto and the simulator, each a process of ours:
//   start: a kernel of 10,000 variables, from the bridge's start until every value is on the
//          broker, and the bridge's peak RSS (VmHWM) then;
//   kernel write -> MQTT: from a write by another client to the state message, 1,000 times;
//   MQTT set -> kernel: from a set to the state the bridge publishes once the kernel has it
//          (the write and its read back), 1,000 times.
// Usage: mqtt-bridge-bench [VARIABLES [ROUNDS [POLL-SECONDS]]]   (default 10000, 1000, the bridge's own)
#include "tools/mqtt/MqttClient.h"

#include "api/UZELVariableManager.h"
#include "kernel/UZELKernel.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs a broker, a simulated kernel and the bridge as child processes on loopback ports, then
// times how long values take to cross between kernel and broker. main starts them in order of
// need: broker, simulator, a subscribed Watcher, and the bridge last, with the clock started just
// before it. The client's callback fills Watcher's map under a mutex, and main blocks on the
// condition variable until the expected state shows up. Each round then times one write through
// the kernel's API and one through MQTT, and report() sums up both series.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A process of ours, ended (SIGTERM) with the object; its stdout to a file.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the open above: descriptor 2 becomes a copy of what 1 is by then, so both
    // streams share one log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The pointers in args lead into argv's strings, which outlive this call. args[0] is taken as
    // a path, without a PATH search, and a failure comes back as a nonzero error number.
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
      throw std::runtime_error("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
  }
  // Blocks until the child has gone, which also reaps it. main's locals are destroyed in reverse
  // order, so the bridge ends before the simulator and the broker, on the early returns too.
  ~Process() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

// Binding to port 0, left by the zeroed address, makes the system pick an unused port, which
// getsockname reads back. The socket is closed first so that a child process can bind the number
// itself.
std::uint16_t freePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

std::string slurp(const std::string& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits until the file holds the text.
std::string waitForText(const std::string& file, const std::string& text) {
  // 500 tries 20 ms apart give about 10 seconds. The whole file is read again each time, so a text
  // that was half written on one try is found on a later one.
  for (int i = 0; i < 500; ++i) {
    const std::string s = slurp(file);
    if (s.find(text) != std::string::npos) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error(file + " never said " + text);
}

// A line such as "VmHWM:    5120 kB" gives 5120: stol skips the blanks after the colon and stops
// at the unit. Without such a line the result is -1.
long peakRssKiB(pid_t pid) {
  std::istringstream status(slurp("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

// Every message on the broker, newest per topic, with a wait for a topic to hold a payload.
class Watcher {
 public:
  explicit Watcher(std::uint16_t port) {
    zel::mqtt::ClientSettings s;
    s.broker = {false, "127.0.0.1", port};
    zel::mqtt::ClientEvents e;
    e.received = [this](zel::mqtt::Message m) {
      std::lock_guard lock(mutex_);
      last_[m.topic] = m.payload;
      arrived_.notify_all();
    };
    client_ = std::make_unique<zel::mqtt::MqttClient>(s, e);
    // The + stands for exactly one topic level, so the bench's own messages to
    // zel/variable/10001/set are not counted or stored as states.
    client_->subscribe("zel/variable/+");
    client_->start();
  }
  std::size_t topics() {
    std::lock_guard lock(mutex_);
    return last_.size();
  }
  // The predicate is tested before sleeping, so a state that arrived before this call still
  // counts. For the same reason the payload must differ from the one the topic already holds, or
  // the wait ends at once.
  bool waitFor(const std::string& topic, const std::string& payload, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
      const auto it = last_.find(topic);
      return it != last_.end() && it->second == payload;
    });
  }
  // Counts distinct topics, not messages: a repeated state overwrites its entry and leaves the
  // size as it was.
  bool waitForTopics(std::size_t n, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return last_.size() >= n; });
  }
  void publish(const std::string& topic, const std::string& payload) { client_->publish(topic, payload, false); }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, std::string> last_;
  // Declared last so that it is destroyed first, while the mutex, condition variable and map used
  // by its callback still exist.
  std::unique_ptr<zel::mqtt::MqttClient> client_;
};

// Takes a copy to sort. With 1,000 samples the median is ms[500], the upper of the two middle
// ones, and p99 is ms[990].
void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-28s median %8.2f ms   p99 %8.2f ms   (n=%zu)\n", what, ms[ms.size() / 2],
              ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 1000;
  const std::string poll = argc > 3 ? argv[3] : "";
  const std::string dir = "/tmp/zel-mqtt-bench." + std::to_string(getpid());
  std::system(("mkdir -p " + dir).c_str());

  // The variables, of the four types in turn.
  {
    // The enclosing block closes the stream, so the file is complete on disk before the simulator
    // is started on it.
    std::ofstream data(dir + "/house.json");
    data << R"({"version": 516, "variables": [)";
    const char* types[] = {"vtBoolean", "vtInteger", "vtFloat", "vtString"};
    const char* values[] = {"false", "7", "1.5", "\"text\""};
    // For i = 5 this writes id 10005, name V5, type vtInteger and value 7, since 5 % 4 is 1.
    for (int i = 0; i < count; ++i)
      data << (i ? "," : "") << R"({"id": )" << 10000 + i << R"(, "name": "V)" << i << R"(", "type": ")" << types[i % 4]
           << R"(", "value": )" << values[i % 4] << "}";
    data << "]}";
  }
  const std::uint16_t brokerPort = freePort();
  // The unnamed stream is destroyed at the end of this statement, which flushes the file before
  // mosquitto reads it.
  std::ofstream(dir + "/mosquitto.conf") << "listener " << brokerPort
                                         << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
  Process broker({"/usr/sbin/mosquitto", "-c", dir + "/mosquitto.conf"}, dir + "/mosquitto.log");
  const std::uint16_t kernelPort = freePort();
  Process sim({ZEL_KERNEL_SIM, "--port", std::to_string(kernelPort), dir + "/house.json"}, dir + "/sim.log");
  waitForText(dir + "/sim.log", "listening on");
  Watcher watcher(brokerPort);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const std::string brokerUrl = "mqtt://127.0.0.1:" + std::to_string(brokerPort);
  std::vector<std::string> bridgeArgs{ZEL_MQTT, "-P", std::to_string(kernelPort), "--broker", brokerUrl};
  if (!poll.empty()) bridgeArgs.insert(bridgeArgs.end(), {"--poll", poll});
  // Taken before the spawn, so the figure includes the bridge's process start.
  const Clock::time_point start = Clock::now();
  Process bridge(bridgeArgs, dir + "/bridge.log");
  if (!watcher.waitForTopics(static_cast<std::size_t>(count), std::chrono::seconds(120))) {
    std::cerr << "only " << watcher.topics() << " states arrived\n" << slurp(dir + "/bridge.log");
    return 1;
  }
  const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%d variables: start to all published %.0f ms; peak RSS %ld KiB\n", count, startMs,
              peakRssKiB(bridge.pid()));

  zel::TZELKernel kernel("127.0.0.1", kernelPort);
  const auto variables = kernel.GetVariableManager();
  std::vector<double> toMqtt;
  std::vector<double> toKernel;
  for (int i = 1; i <= rounds; ++i) {
    // The entry for i = 1, so the variable list needs at least two entries. It starts at 7.
    const std::uint16_t id = 10001;  // an integer variable
    const std::string topic = "zel/variable/" + std::to_string(id);
    Clock::time_point t = Clock::now();
    variables->WriteVariableInteger(id, i);
    if (!watcher.waitFor(topic, std::to_string(i), std::chrono::seconds(30))) return 1;
    toMqtt.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());

    t = Clock::now();
    // The negated value differs from the i just seen, and the next round's i + 1 differs from -i,
    // so no wait is met by an old state.
    watcher.publish(topic + "/set", std::to_string(-i));
    if (!watcher.waitFor(topic, std::to_string(-i), std::chrono::seconds(30))) return 1;
    toKernel.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  report("kernel write -> MQTT", toMqtt);
  report("MQTT set -> kernel (+state)", toKernel);
  std::printf("bridge peak RSS after the latencies %ld KiB\n", peakRssKiB(bridge.pid()));
  std::system(("rm -rf " + dir).c_str());
  return 0;
}
