// zelcall watch and wait as a user runs them, against the simulator's built-in sample: Kitchen
// 12345 (boolean, false), Counter 12346 (integer, 0), Greeting 12348 (string "hi"). Writes come
// from another zelcall, as from another client.
#include "CallLog.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"

#include "tools/KernelSim.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zeltest::RunResult;
using zeltools::Simulator;

class ZelcallWatchTest : public ::testing::Test {
 protected:
  explicit ZelcallWatchTest(std::vector<std::string> simArgs = {}) : sim_(withLog(std::move(simArgs))) {}

  // The sample with fixed times, so that a simulator started again holds the same records.
  std::vector<std::string> withLog(std::vector<std::string> args) const {
    zel::Json data = zel::sim::KernelSim::sampleData();
    for (zel::Json& variable : data["variables"])
      variable["updated"] = variable["changed"] = "2024-01-01T00:00:00.000Z";
    args.insert(args.begin(), {"--log", (dir_.path() / "calls.jsonl").string()});
    args.push_back(dir_.write("data.json", data.dump()).string());
    return args;
  }

  std::vector<std::string> zelcallArgs(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{ZELCALL, "-P", std::to_string(sim_.port())};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  RunResult zelcall(const std::vector<std::string>& args) const { return zeltest::run(zelcallArgs(args), 30s); }
  // A zelcall running in the background: its stdout read line by line, its stderr in a file.
  std::unique_ptr<zeltest::Child> background(const std::vector<std::string>& args) const {
    std::string command = "exec";
    for (const std::string& word : zelcallArgs(args)) command += " '" + word + "'";
    command += " 2>'" + (dir_.path() / "stderr.txt").string() + "'";
    return std::make_unique<zeltest::Child>(std::vector<std::string>{"/bin/sh", "-c", command}, true);
  }
  std::string stderrText() const { return zeltest::readFile(dir_.path() / "stderr.txt"); }

  void set(const std::string& name, const std::string& value) const {
    const RunResult r = zelcall({"set", name, value});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  // How many calls of the operation the simulator answered so far.
  std::size_t callsOf(const std::string& operation) const {
    std::size_t n = 0;
    for (const zel::Json& call : zeltools::readCallLog(dir_.path() / "calls.jsonl"))
      n += call["operation"] == operation ? 1 : 0;
    return n;
  }
  // Waits until the simulator answered the operation n times: a watch has begun.
  bool waitForCalls(const std::string& operation, std::size_t n = 1) const {
    for (const auto limit = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < limit;
         std::this_thread::sleep_for(10ms))
      if (callsOf(operation) >= n) return true;
    return false;
  }

  // Writes Counter 1, 2, 3, ... until the run ends (at most ten seconds); its result.
  RunResult runWhileWriting(const std::vector<std::string>& args) const {
    auto run = std::async(std::launch::async, [&] { return zelcall(args); });
    for (int value = 1; run.wait_for(50ms) != std::future_status::ready && value < 200; ++value)
      zelcall({"set", "Counter", std::to_string(value)});
    return run.get();
  }

  zeltest::TempDir dir_;
  Simulator sim_;
};

nlohmann::json parsed(const std::string& line) { return nlohmann::json::parse(line); }

// Each write to a watched variable: one line, in order, with changed telling a new value from
// a write of the value held; writes to other variables tell nothing.
TEST_F(ZelcallWatchTest, WritesAppearInOrderEachOnceWithChanged) {
  const struct {
    const char* variable;
    const char* value;
    const char* name;  // the line expected; nullptr: none
    nlohmann::json jsonValue;
    bool changed;
  } cases[] = {
      {"Counter", "5", "Counter", 5, true},
      {"Kitchen", "true", "Kitchen", true, true},
      {"Greeting", "not watched", nullptr, {}, false},
      {"Kitchen", "1", "Kitchen", true, false},
      {"Counter", "-3", "Counter", -3, true},
      {"Counter", "-3", "Counter", -3, false},
  };
  auto watch = background({"watch", "--json", "--initial", "Kitchen", "Counter"});
  ASSERT_EQ(parsed(watch->readLine(10s))["name"], "Kitchen");
  const nlohmann::json counter = parsed(watch->readLine(10s));
  EXPECT_EQ(counter["initial"], true);
  EXPECT_EQ(counter["value"], 0);
  for (const auto& c : cases) {
    set(c.variable, c.value);
    if (c.name == nullptr) continue;
    const std::string line = watch->readLine(10s);
    ASSERT_FALSE(line.empty()) << c.variable << " " << c.value;
    const nlohmann::json j = parsed(line);
    EXPECT_EQ(j["name"], c.name) << line;
    EXPECT_EQ(j["value"], c.jsonValue) << line;
    EXPECT_EQ(j["changed"], c.changed) << line;
    EXPECT_EQ(j["id"], std::string(c.name) == "Kitchen" ? 12345 : 12346) << line;
    EXPECT_EQ(j["type"], std::string(c.name) == "Kitchen" ? "vtBoolean" : "vtInteger") << line;
    EXPECT_TRUE(j["time"].is_string()) << line;
    EXPECT_FALSE(j.contains("initial")) << line;
  }
  EXPECT_EQ(watch->readLine(200ms), "") << "nothing twice";
  EXPECT_EQ(watch->stop(SIGINT), 0) << "Ctrl-C ends a watch cleanly";
  EXPECT_EQ(stderrText(), "");
}

// The reading form: time, name, value; an update that kept the value says so.
TEST_F(ZelcallWatchTest, ThePlainFormShowsTimeNameAndValue) {
  auto watch = background({"watch", "Greeting"});
  ASSERT_TRUE(waitForCalls("StartSession"));
  set("Greeting", "good morning");
  EXPECT_TRUE(std::regex_match(watch->readLine(10s), std::regex(R"(\d{4}-\d\d-\d\dT[0-9:.]+Z Greeting good morning)")));
  set("Greeting", "good morning");
  EXPECT_TRUE(std::regex_match(watch->readLine(10s), std::regex(R"(\S+ Greeting good morning \(unchanged\))")));
  EXPECT_EQ(watch->stop(SIGINT), 0);
}

// How a watch or wait ends by itself, and what it printed by then.
TEST_F(ZelcallWatchTest, CountTimeLimitAndInitial) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::size_t lines;
    const char* firstLine;  // a part of it; "" for none
  } cases[] = {
      {{"watch", "--count", "2", "Counter"}, 0, 2, "Counter"},
      {{"watch", "--count", "1", "--initial", "--json", "Kitchen", "Counter"}, 0, 3, R"("initial":true)"},
      {{"watch", "--max-wait", "0.2", "Kitchen"}, 6, 0, ""},
      {{"watch", "--max-wait", "0.2", "--initial", "Kitchen"}, 6, 1, "Kitchen false"},
      {{"watch", "--max-wait", "0.2", "--poll", "0.05", "Kitchen"}, 6, 0, ""},
  };
  for (const auto& c : cases) {
    const RunResult r = runWhileWriting(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << ": " << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), c.lines) << c.args[1] << ": " << r.out;
    if (!lines.empty()) {
      EXPECT_NE(lines[0].find(c.firstLine), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(r.out.empty() || r.out.ends_with("\n")) << "the last line whole";
  }
}

TEST_F(ZelcallWatchTest, NamesThatDoNotExistEndItBeforeAnythingIsWatched) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* err;
  } cases[] = {
      {{"watch", "Kitchen", "Nowhere"}, 1, "zelcall: no variable 'Nowhere'"},
      {{"watch", "54321"}, 1, "zelcall: no variable '54321'"},
      {{"wait", "Nowhere", "1"}, 1, "zelcall: no variable 'Nowhere'"},
      {{"wait", "Kitchen", "maybe"}, 2, "zelcall: 'Kitchen': "},
      {{"wait", "Kitchen"}, 2, "zelcall: wait takes NAME-OR-ID VALUE"},
      {{"watch", "--count", "0", "Kitchen"}, 2, "zelcall: bad count '0'"},
      {{"get", "--count", "1", "Kitchen"}, 2, "zelcall: --count is an option of watch only"},
      {{"run", "--max-wait", "1", "Hello"}, 2, "zelcall: --max-wait is an option of watch and wait only"},
      {{"watch", "--poll", "1", "--interval", "1"}, 2, "zelcall: --poll and --interval cannot be combined"},
  };
  for (const auto& c : cases) {
    const RunResult r = zelcall(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
  }
  EXPECT_EQ(callsOf("StartSession"), 0u) << "nothing was watched";
}

TEST_F(ZelcallWatchTest, WaitMetAtOnceMetLaterAndTimingOut) {
  EXPECT_EQ(zelcall({"wait", "Kitchen", "false"}).exitCode, 0);
  EXPECT_EQ(zelcall({"wait", "Greeting", "hi", "--max-wait", "1"}).exitCode, 0);
  const RunResult late = zelcall({"wait", "Counter", "7", "--max-wait", "0.2"});
  EXPECT_EQ(late.exitCode, 6) << late.err;
  EXPECT_EQ(late.out + late.err, "");

  const std::size_t sessions = callsOf("StartSession");
  auto waiting = std::async(std::launch::async, [&] { return zelcall({"wait", "Counter", "42", "--max-wait", "20"}); });
  ASSERT_TRUE(waitForCalls("StartSession", sessions + 1));  // the wait has begun
  set("Counter", "41");
  EXPECT_EQ(waiting.wait_for(150ms), std::future_status::timeout) << "41 is not 42";
  set("Counter", "42");
  const RunResult met = waiting.get();
  EXPECT_EQ(met.exitCode, 0) << met.err;
  EXPECT_EQ(met.out, "");
}

// A restart forgets the session: a re-sync line, then the value written after it, once.
TEST_F(ZelcallWatchTest, ARestartedSimulatorIsFollowedByAResync) {
  auto watch = background({"watch", "--json", "--initial", "Kitchen", "Counter"});
  ASSERT_FALSE(watch->readLine(10s).empty());
  ASSERT_FALSE(watch->readLine(10s).empty());
  sim_.stop();
  sim_.start();
  set("Counter", "7");
  EXPECT_EQ(parsed(watch->readLine(10s)), nlohmann::json::parse(R"({"resync": true})"));
  const nlohmann::json counter = parsed(watch->readLine(10s));
  EXPECT_EQ(counter["name"], "Counter");
  EXPECT_EQ(counter["value"], 7);
  EXPECT_EQ(counter["changed"], true);
  EXPECT_EQ(watch->readLine(200ms), "") << "nothing twice";
  EXPECT_EQ(watch->stop(SIGINT), 0);
}

// The kernel gone: one line on stderr however often it is tried, then changes again.
TEST_F(ZelcallWatchTest, TheKernelGoneAndBack) {
  auto watch = background({"watch", "--initial", "Counter"});
  ASSERT_FALSE(watch->readLine(10s).empty());
  sim_.stop();
  for (const auto limit = std::chrono::steady_clock::now() + 10s;
       stderrText().empty() && std::chrono::steady_clock::now() < limit;)
    std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(150ms);  // a few retries more
  sim_.start();
  set("Counter", "8");
  EXPECT_EQ(watch->readLine(10s), "-- re-sync --");
  EXPECT_NE(watch->readLine(10s).find("Counter 8"), std::string::npos);
  EXPECT_EQ(watch->stop(SIGINT), 0);
  const std::string err = stderrText();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("; trying again\n"), std::string::npos) << err;
  EXPECT_NE(err.find("answers again\n"), std::string::npos) << err;
}

TEST_F(ZelcallWatchTest, NoReconnectEndsWithTheTransportFailuresCode) {
  auto watching = std::async(std::launch::async, [&] { return zelcall({"watch", "--no-reconnect", "Counter"}); });
  ASSERT_TRUE(waitForCalls("StartSession"));
  sim_.stop();
  const RunResult r = watching.get();
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A simulator whose sessions are switched off: --poll follows it; a session watch says why not.
class ZelcallWatchWithoutSessions : public ZelcallWatchTest {
 protected:
  ZelcallWatchWithoutSessions() : ZelcallWatchTest({"--no-sessions"}) {}
};

TEST_F(ZelcallWatchWithoutSessions, PollFollowsTheVariables) {
  const RunResult polled = runWhileWriting({"watch", "--poll", "0.05", "--count", "2", "--json", "Counter"});
  EXPECT_EQ(polled.exitCode, 0) << polled.err;
  std::istringstream in(polled.out);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(parsed(first)["name"], "Counter");
  EXPECT_LT(parsed(first)["value"].get<int>(), parsed(second)["value"].get<int>()) << "in order";
  EXPECT_EQ(callsOf("StartSession"), 0u);

  const RunResult session = zelcall({"watch", "Counter"});
  EXPECT_EQ(session.exitCode, 1);
  EXPECT_NE(session.err.find("message sessions are switched off"), std::string::npos) << session.err;
  EXPECT_NE(session.err.find("--poll"), std::string::npos) << session.err;
}

}  // namespace
