// Credentials are asked once per run: what was given is kept for the process per server and
// realm and sent by every connection; a refusal asks again, three rounds per server in all; a
// decline is kept too.
#include "ClientTestSupport.h"

#include "api/UZELVariableManager.h"
#include "client/base/Base64.h"

#include <atomic>
#include <thread>

namespace zeltest {
namespace {

const std::string kGoodAuthorization = "Basic " + zel::base64Encode("admin:s3cret");

// A kernel behind Basic authentication (realm "zel"): the version to the right credentials,
// 401 to everything else.
void guard(TestKernel& k) {
  k.setFallback([](const Request& r) {
    if (r.header("Authorization") == kGoodAuthorization) return versionReply(5);
    return Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\"");
  });
}

// A prompt that counts how often it is asked and answers from a list (the last answer
// repeats); an empty optional declines.
struct CountingPrompt {
  std::vector<std::optional<zel::Credentials>> answers;
  std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);

  [[nodiscard]] zel::CredentialPrompt prompt() const {
    return [answers = answers, asked = asked](std::string_view, std::string_view, bool) {
      const auto i = static_cast<std::size_t>(asked->fetch_add(1));
      return answers.at(std::min(i, answers.size() - 1));
    };
  }
};

class KeptCredentials : public ::testing::Test {
 protected:
  ForgetCredentials forget_;

  // A new proxy of its own (so a connection of its own) to k, asking with p.
  static std::shared_ptr<IZELSimpleKernel> proxy(const TestKernel& k, const CountingPrompt& p) {
    auto sk = bindTo<IZELSimpleKernel>(k);
    sk->Rio().setCredentialPrompt(p.prompt());
    return sk;
  }
};

TEST_F(KeptCredentials, AskedOnceForEveryConnection) {
  TestKernel k;
  guard(k);
  const CountingPrompt p{{zel::Credentials{"admin", "s3cret"}}};
  for (int i = 0; i < 3; ++i) {
    auto sk = proxy(k, p);
    EXPECT_EQ(sk->GetKernelVersion(), 5);
    EXPECT_EQ(sk->GetKernelVersion(), 5);
  }
  EXPECT_EQ(*p.asked, 1);
  EXPECT_EQ(k.connectionsAccepted(), 3);
  const auto rs = k.requests();
  ASSERT_EQ(rs.size(), 7u) << "one refusal, then six calls";
  EXPECT_EQ(rs[0].header("Authorization"), "");
  for (std::size_t i = 1; i < rs.size(); ++i) EXPECT_EQ(rs[i].header("Authorization"), kGoodAuthorization) << i;
}

TEST_F(KeptCredentials, RefusedOnesAreAskedAgainThreeRoundsPerServerInAll) {
  TestKernel k;
  guard(k);
  const CountingPrompt p{{zel::Credentials{"admin", "wrong"}}};
  const auto refused = [&] { return expectError<zel::TransportError>([&] { proxy(k, p)->GetKernelVersion(); }); };
  EXPECT_EQ(refused().status(), 401);
  EXPECT_EQ(*p.asked, 3);
  EXPECT_EQ(refused().status(), 401) << "another connection, the same server";
  EXPECT_EQ(*p.asked, 3) << "not asked again in this run";

  TestKernel other;
  guard(other);
  EXPECT_EQ(proxy(other, CountingPrompt{{zel::Credentials{"admin", "s3cret"}}})->GetKernelVersion(), 5)
      << "another server is asked for its own";
}

TEST_F(KeptCredentials, ARefusalThenTheRightOnesAreKeptForTheOtherConnections) {
  TestKernel k;
  guard(k);
  const CountingPrompt p{{zel::Credentials{"admin", "wrong"}, zel::Credentials{"admin", "s3cret"}}};
  EXPECT_EQ(proxy(k, p)->GetKernelVersion(), 5);
  EXPECT_EQ(proxy(k, p)->GetKernelVersion(), 5);
  EXPECT_EQ(*p.asked, 2);
}

// A connection that still sends credentials the server has since refused on another one takes
// the new ones without asking.
TEST_F(KeptCredentials, AConnectionWithOutdatedOnesTakesTheNewOnes) {
  TestKernel k;
  std::atomic<bool> rotated{false};
  k.setFallback([&rotated](const Request& r) {
    const std::string good = "Basic " + zel::base64Encode(rotated ? "admin:new" : "admin:old");
    if (r.header("Authorization") == good) return versionReply(5);
    return Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\"");
  });
  const CountingPrompt p{{zel::Credentials{"admin", "old"}, zel::Credentials{"admin", "new"}}};
  auto a = proxy(k, p);
  auto b = proxy(k, p);
  EXPECT_EQ(a->GetKernelVersion(), 5);
  EXPECT_EQ(b->GetKernelVersion(), 5);
  rotated = true;  // the kernel's password changed
  EXPECT_EQ(a->GetKernelVersion(), 5);
  EXPECT_EQ(*p.asked, 2);
  EXPECT_EQ(b->GetKernelVersion(), 5);
  EXPECT_EQ(*p.asked, 2) << "b took what a was given";
}

TEST_F(KeptCredentials, ADeclineIsKeptForTheRun) {
  TestKernel k;
  guard(k);
  const CountingPrompt p{{std::nullopt}};
  expectError<zel::Cancelled>([&] { proxy(k, p)->GetKernelVersion(); });
  expectError<zel::Cancelled>([&] { proxy(k, p)->GetKernelVersion(); });
  EXPECT_EQ(*p.asked, 1);

  zel::forgetCredentials();
  const CountingPrompt again{{zel::Credentials{"admin", "s3cret"}}};
  EXPECT_EQ(proxy(k, again)->GetKernelVersion(), 5) << "forgotten: asked anew";
  EXPECT_EQ(*again.asked, 1);
}

// Connections on several threads refused at once: one dialogue, whose answer all of them take.
TEST_F(KeptCredentials, ThreadsRefusedAtOnceShareOneDialogue) {
  TestKernel k;
  guard(k);
  const CountingPrompt p{{zel::Credentials{"admin", "s3cret"}}};
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      if (proxy(k, p)->GetKernelVersion() == 5) ++answered;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered, 4);
  EXPECT_EQ(*p.asked, 1);
}

}  // namespace
}  // namespace zeltest
