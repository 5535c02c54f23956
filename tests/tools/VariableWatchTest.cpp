// The library's watch over variables, against the simulator's state behind a test kernel in
// this process: writes from another client, updates told apart from changes, writes that come
// together, a fetch that fails once, a session the kernel forgot, an outage, and polling.
// The sample: Kitchen 12345 (boolean, false), Counter 12346 (integer, 0), Greeting 12348.
#include "ExpectError.h"
#include "TestKernel.h"

#include "access/VariableWatch.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "kernel/UZELKernel.h"
#include "tools/sim/KernelSim.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zel::access::VariableWatch;
using zel::access::WatchEvent;
using zel::access::WatchSettings;
using Kind = WatchEvent::Kind;
using namespace std::chrono_literals;

constexpr std::uint16_t kKitchen = 12345;
constexpr std::uint16_t kCounter = 12346;
constexpr std::uint16_t kGreeting = 12348;

// The simulator behind a test kernel; it can be replaced by a fresh one (a restart: the same
// data, no sessions) and told to break the next fetches of a session.
class WatchedKernel {
 public:
  WatchedKernel() : sim_(std::make_unique<zel::sim::KernelSim>(zel::sim::KernelSim::sampleData())) {
    http_.setFallback([this](const zeltest::Request& r) {
      const bool fetch = r.header("SOAPAction").find("#GetSessionMessages") != std::string::npos;
      if ((fetch || breakAll_) && breakFetches_ > 0) {
        --breakFetches_;
        return breakWith_;
      }
      std::lock_guard lock(mutex_);
      const zel::sim::HttpReply reply = sim_->handle(r.method, r.target, r.body, r.header("SOAPAction"));
      return zeltest::Reply::http(reply.status, reply.status == 200 ? "OK" : "Internal Server Error", reply.body)
          .contentType(reply.contentType);
    });
  }
  [[nodiscard]] std::uint16_t port() const { return http_.port(); }
  void restart() {
    std::lock_guard lock(mutex_);
    sim_ = std::make_unique<zel::sim::KernelSim>(zel::sim::KernelSim::sampleData());
  }
  void breakNextFetches(int n, zeltest::Reply with) {
    breakWith_ = std::move(with);
    breakAll_ = false;
    breakFetches_ = n;
  }
  // The next n calls of any kind, as a kernel that is down.
  void breakNextCalls(int n, zeltest::Reply with) {
    breakWith_ = std::move(with);
    breakAll_ = true;
    breakFetches_ = n;
  }
  [[nodiscard]] std::size_t callsTo(std::string_view service) const {
    std::size_t n = 0;
    for (const auto& r : http_.requests()) n += r.target.ends_with(service) ? 1 : 0;
    return n;
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<zel::sim::KernelSim> sim_;
  std::atomic<int> breakFetches_{0};
  std::atomic<bool> breakAll_{false};
  zeltest::Reply breakWith_;
  zeltest::TestKernel http_;  // last: its threads stop before the rest goes
};

// A short summary of an event, for comparing lists: "Changed 12346 5", "Resync", ...
std::string said(const WatchEvent& e) {
  switch (e.kind) {
    case Kind::Changed:
    case Kind::Updated: {
      const TZELVarValue& v = e.variable.value();
      const std::string value = v.ValueType == vtBoolean   ? (v.ValueBoolean ? "true" : "false")
                                : v.ValueType == vtInteger ? std::to_string(v.ValueInteger)
                                                           : v.ValueString;
      return std::string(e.kind == Kind::Changed ? "Changed " : "Updated ") + std::to_string(e.variable.id) + " " +
             value;
    }
    case Kind::Removed:
      return "Removed " + std::to_string(e.variable.id);
    case Kind::Resync:
      return "Resync";
    case Kind::Unreachable:
      return "Unreachable";
    case Kind::Reachable:
      return "Reachable";
  }
  return "?";
}

class VariableWatchTest : public ::testing::Test {
 protected:
  VariableWatchTest() : watcher_("127.0.0.1", kernel_.port()), writer_("127.0.0.1", kernel_.port()) {
    watcher_.setTimeouts(zel::Timeouts{.connect = 1000ms, .send = 1000ms, .firstByte = 1000ms});
  }

  static WatchSettings fast(WatchSettings::Mode mode = WatchSettings::Mode::Session) {
    WatchSettings s;
    s.mode = mode;
    s.interval = 10ms;
    s.retryFirst = 10ms;
    s.retryLimit = 40ms;
    return s;
  }

  // Events until `want` of them arrived or two seconds passed.
  static std::vector<std::string> collect(VariableWatch& watch, std::size_t want) {
    std::vector<std::string> got;
    const auto limit = std::chrono::steady_clock::now() + 2s;
    while (got.size() < want && std::chrono::steady_clock::now() < limit)
      for (const WatchEvent& e : watch.next(limit)) got.push_back(said(e));
    return got;
  }
  // What comes within a short while, for checking that nothing more does.
  static std::vector<std::string> rest(VariableWatch& watch) {
    std::vector<std::string> got;
    for (const WatchEvent& e : watch.next(std::chrono::steady_clock::now() + 100ms)) got.push_back(said(e));
    return got;
  }

  IZELVariableManager& vars() { return *writer_.GetVariableManager(); }
  // Two writes in the same millisecond carry the same times; a write after this one does not.
  static void tick() { std::this_thread::sleep_for(2ms); }

  WatchedKernel kernel_;
  zel::TZELKernel watcher_;
  zel::TZELKernel writer_;
};

TEST_F(VariableWatchTest, StartReadsEveryWatchedVariableWithNamesAndTimes) {
  VariableWatch watch(watcher_, {kCounter, kKitchen}, fast());
  watch.start();
  const auto present = watch.present();
  ASSERT_EQ(present.size(), 2u);
  EXPECT_EQ(present[0].id, kKitchen);
  EXPECT_EQ(present[0].name, "Kitchen");
  EXPECT_EQ(present[0].type(), vtBoolean);
  EXPECT_TRUE(present[0].updated().has_value());
  EXPECT_TRUE(present[0].changed().has_value());
  EXPECT_EQ(present[1].name, "Counter");
  EXPECT_EQ(present[1].type(), vtInteger);
  EXPECT_EQ(rest(watch), std::vector<std::string>{}) << "nothing was written";
}

// Only watched variables are told, in the order written, a write of the same value as an update.
TEST_F(VariableWatchTest, TellsChangesAndUpdatesOfWatchedVariablesInOrder) {
  VariableWatch watch(watcher_, {kKitchen, kCounter}, fast());
  watch.start();
  vars().WriteVariableInteger(kCounter, 5);
  vars().WriteVariableString(kGreeting, "not watched");
  vars().WriteVariableBoolean(kKitchen, true);
  EXPECT_EQ(collect(watch, 2), (std::vector<std::string>{"Changed 12346 5", "Changed 12345 true"}));
  tick();
  vars().WriteVariableBoolean(kKitchen, true);
  EXPECT_EQ(collect(watch, 1), std::vector<std::string>{"Updated 12345 true"});
  EXPECT_EQ(rest(watch), std::vector<std::string>{});
}

// Writes faster than a fetch: the last value is told, once.
TEST_F(VariableWatchTest, WritesBetweenFetchesComeTogetherIntoTheLatestValue) {
  WatchSettings s = fast();
  s.interval = 300ms;
  VariableWatch watch(watcher_, {kCounter}, s);
  watch.start();
  for (int i = 1; i <= 20; ++i) vars().WriteVariableInteger(kCounter, i);
  EXPECT_EQ(collect(watch, 1), std::vector<std::string>{"Changed 12346 20"});
  EXPECT_EQ(rest(watch), std::vector<std::string>{});
}

// Every variable: names come from the kernel's list.
TEST_F(VariableWatchTest, AnEmptyListWatchesEveryVariable) {
  VariableWatch watch(watcher_, {}, fast());
  watch.start();
  EXPECT_GE(watch.present().size(), 6u);
  vars().WriteVariableString(kGreeting, "hello");
  EXPECT_EQ(collect(watch, 1), std::vector<std::string>{"Changed 12348 hello"});
}

TEST_F(VariableWatchTest, AVariableThatDoesNotExistIsRefusedAtTheStart) {
  VariableWatch watch(watcher_, {kKitchen, 999}, fast());
  const auto e = zeltest::expectError<zel::access::NoSuchVariable>([&] { watch.start(); });
  EXPECT_EQ(e.id(), 999);
}

// A fetch that fails: a fault is a lost session (re-sync, no outage), a dropped connection an
// outage told once. Either way the write in the gap comes after the Resync, once.
TEST_F(VariableWatchTest, AFetchThatFailsOnceIsFollowedByAResyncThatLosesNothing) {
  const struct {
    const char* what;
    zeltest::Reply failure;
    std::vector<std::string> expected;
  } cases[] = {
      {"fault", zeltest::Reply::fault("SOAP-ENV:Server", "session lost"), {"Resync", "Changed 12346 7"}},
      {"reset",
       zeltest::Reply::soap("").cutAt(zeltest::Cut::BeforeAnyByte, true),
       {"Unreachable", "Reachable", "Resync", "Changed 12346 7"}},
  };
  int value = 6;
  for (const auto& c : cases) {
    VariableWatch watch(watcher_, {kCounter}, fast());
    watch.start();
    vars().WriteVariableInteger(kCounter, ++value);  // taken by the failing fetch's session
    kernel_.breakNextFetches(1, c.failure);
    EXPECT_EQ(collect(watch, c.expected.size()), c.expected) << c.what;
    EXPECT_EQ(rest(watch), std::vector<std::string>{}) << c.what;
    vars().WriteVariableInteger(kCounter, value = 6);
    tick();
  }
}

// An outage of several failed contacts is told once, and retried with growing delays.
TEST_F(VariableWatchTest, AnOutageIsToldOnceAndRetriedWithAGrowingDelay) {
  VariableWatch watch(watcher_, {kCounter}, fast());
  watch.start();
  kernel_.breakNextCalls(4, zeltest::Reply::soap("").cutAt(zeltest::Cut::BeforeAnyByte, true));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(collect(watch, 3), (std::vector<std::string>{"Unreachable", "Reachable", "Resync"}));
  // After the failed fetch, three failed contacts after 10, 20 and 40 ms, and a fourth wait of
  // 40 ms (the limit): the delay grew.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 70ms);
  EXPECT_EQ(rest(watch), std::vector<std::string>{});
}

// A kernel that restarted forgot the session: the fetch fails, and the re-sync tells the values
// that differ from what was told last (the restart brought back the data's false).
TEST_F(VariableWatchTest, ARestartedKernelIsReadAgainAfterAResync) {
  VariableWatch watch(watcher_, {kKitchen, kCounter}, fast());
  watch.start();
  vars().WriteVariableBoolean(kKitchen, true);
  EXPECT_EQ(collect(watch, 1), std::vector<std::string>{"Changed 12345 true"});
  kernel_.restart();
  tick();
  vars().WriteVariableInteger(kCounter, 3);
  EXPECT_EQ(collect(watch, 3), (std::vector<std::string>{"Resync", "Changed 12345 false", "Changed 12346 3"}));
  EXPECT_EQ(rest(watch), std::vector<std::string>{});
}

// Polling reads the watched variables and never opens a session.
TEST_F(VariableWatchTest, PollingFindsChangesWithoutASession) {
  VariableWatch watch(watcher_, {kKitchen, kCounter}, fast(WatchSettings::Mode::Polling));
  watch.start();
  vars().WriteVariableInteger(kCounter, 9);
  EXPECT_EQ(collect(watch, 1), std::vector<std::string>{"Changed 12346 9"});
  tick();
  vars().WriteVariableInteger(kCounter, 9);
  EXPECT_EQ(collect(watch, 1), std::vector<std::string>{"Updated 12346 9"});
  EXPECT_EQ(kernel_.callsTo("IZELSOAPServer"), 0u);
}

// A fetch that brings nothing is one call; no variable is read for it.
TEST_F(VariableWatchTest, AnIdleFetchIsOneCall) {
  VariableWatch watch(watcher_, {kKitchen, kCounter}, fast());
  watch.start();
  const auto reads = kernel_.callsTo("IZELVariableManager");
  const auto calls = watch.callsMade();
  EXPECT_EQ(rest(watch), std::vector<std::string>{});
  EXPECT_GT(watch.callsMade(), calls);
  EXPECT_EQ(kernel_.callsTo("IZELVariableManager"), reads);
}

}  // namespace
