// Several threads, each with its own facade, call one simulated kernel at once: a facade and
// its proxies share nothing with another facade that a call could race on. Built with
// ZEL_TSAN, ThreadSanitizer watches the whole run; without it the answers are still checked.
#include "TestKernel.h"

#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/auth/Credentials.h"
#include "client/base/Errors.h"
#include "kernel/UZELKernel.h"
#include "tools/sim/KernelSim.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zeltest {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 75;  // four calls each, and a fresh proxy every tenth: about 300 calls a thread
constexpr std::uint16_t kFirstInteger = 20000;
constexpr std::uint16_t kFirstString = 21000;

// An integer and a string variable per thread: each thread writes only its own, so every
// answer it reads is known.
zel::Json kernelData() {
  zel::Json data = {{"version", 516}, {"variables", zel::Json::array()}};
  for (int t = 0; t < kThreads; ++t) {
    data["variables"].push_back(
        {{"id", kFirstInteger + t}, {"name", "Count" + std::to_string(t)}, {"type", "vtInteger"}, {"value", 0}});
    data["variables"].push_back(
        {{"id", kFirstString + t}, {"name", "Text" + std::to_string(t)}, {"type", "vtString"}, {"value", ""}});
  }
  return data;
}

// The simulator behind the scripted test kernel's HTTP server (a thread per connection); with
// an authorization, every request without it is answered 401.
void serveSimulator(TestKernel& k, zel::sim::KernelSim& sim, std::string authorization = {}) {
  k.setFallback([&sim, authorization](const Request& request) {
    if (!authorization.empty() && request.header("Authorization") != authorization)
      return Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"sim\"");
    zel::sim::HttpReply answer = sim.handle(request.method, request.target, request.body, request.header("SOAPAction"));
    return Reply::http(answer.status, answer.status == 200 ? "OK" : "Internal Server Error", std::move(answer.body))
        .contentType(answer.contentType);
  });
}

// What went wrong in one thread, for the test thread to report after the join.
std::string runOneFacade(int t, std::int32_t port) {
  std::string failure;
  auto expect = [&failure](bool holds, const std::string& what) {
    if (!holds && failure.empty()) failure = what;
  };
  try {
    zel::TZELKernel kernel("127.0.0.1", port);
    const auto vars = kernel.GetVariableManager();
    const auto identity = kernel.GetSimpleKernel();
    const auto integer = static_cast<std::uint16_t>(kFirstInteger + t);
    const auto text = static_cast<std::uint16_t>(kFirstString + t);
    for (int r = 0; r < kRounds && failure.empty(); ++r) {
      const std::int32_t number = t * 100000 + r;
      vars->WriteVariableInteger(integer, number);
      const std::int32_t readBack = vars->ReadVariableInteger(integer);
      expect(readBack == number, "read " + std::to_string(readBack) + " after writing " + std::to_string(number));
      const std::string words = "thread " + std::to_string(t) + " round " + std::to_string(r);
      vars->WriteVariableString(text, words);
      const std::string readWords = vars->ReadVariableString(text);
      expect(readWords == words, "read '" + readWords + "' after writing '" + words + "'");
      if (r % 10 == 0) {
        // A proxy made now, while the other threads call: its own connection, the same kernel.
        const auto fresh = IZELSimpleKernel::Bind(kernel.CreateServiceProxy("IZELSimpleKernel"));
        expect(fresh->GetKernelVersion() == 516, "a fresh proxy read another version");
        expect(identity->GetKernelVersion() == 516, "the facade's proxy read another version");
      }
    }
  } catch (const zel::Error& e) {
    failure = std::string(e.kind()) + ": " + e.what();
  }
  return failure;
}

TEST(ParallelFacades, EachThreadWithItsOwnFacadeGetsItsOwnAnswers) {
  zel::sim::KernelSim sim(kernelData());
  TestKernel k;
  serveSimulator(k, sim);

  std::vector<std::string> failures(kThreads);
  std::atomic<bool> running{true};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&failures, t, port = k.port()] { failures[t] = runOneFacade(t, port); });
    // Meanwhile the program chooses another default prompt, as a program may at any time:
    // connections made meanwhile take one or the other, never a torn one.
    std::jthread chooser([&running] {
      for (int i = 0; running.load(); ++i) {
        // A prompt with a captured text of its own: a torn copy would show up.
        zel::setDefaultCredentialPrompt([user = "user" + std::to_string(i)](std::string_view, std::string_view, bool) {
          return std::optional<zel::Credentials>(zel::Credentials{user, {}});
        });
        std::this_thread::yield();
      }
    });
    for (int t = 0; t < kThreads; ++t) threads[t].join();
    running = false;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;

  // Every thread's last values are the kernel's now: nothing was written to another's.
  zel::TZELKernel check("127.0.0.1", k.port());
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(check.GetVariableManager()->ReadVariableInteger(static_cast<std::uint16_t>(kFirstInteger + t)),
              t * 100000 + kRounds - 1);
    EXPECT_EQ(check.GetVariableManager()->ReadVariableString(static_cast<std::uint16_t>(kFirstString + t)),
              "thread " + std::to_string(t) + " round " + std::to_string(kRounds - 1));
  }
  const std::size_t expected = kThreads * (kRounds * 4 + 2 * ((kRounds + 9) / 10)) + 2 * kThreads;
  EXPECT_EQ(k.requests().size(), expected);
}

// Behind authentication, every thread's connections are refused at first, several at once:
// one dialogue in the whole process, whose answer every connection then sends.
TEST(ParallelFacades, BehindAuthenticationTheThreadsShareOneDialogue) {
  zel::forgetCredentials();
  zel::sim::KernelSim sim(kernelData());
  TestKernel k;
  serveSimulator(k, sim, "Basic YWRtaW46cHc=");  // admin:pw
  std::atomic<int> asked{0};
  zel::setDefaultCredentialPrompt([&asked](std::string_view, std::string_view realm, bool) {
    ++asked;
    return realm == "sim" ? std::optional<zel::Credentials>(zel::Credentials{"admin", "pw"}) : std::nullopt;
  });
  std::vector<std::string> failures(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&failures, t, port = k.port()] { failures[t] = runOneFacade(t, port); });
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
  EXPECT_EQ(asked, 1);
  zel::setDefaultCredentialPrompt(nullptr);
  zel::forgetCredentials();
}

}  // namespace
}  // namespace zeltest
