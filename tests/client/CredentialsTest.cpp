// Credentials from ~/.netrc through the connection's one prompt, and the cause a transport
// error carries for a program that explains it.
#include "ClientTestSupport.h"
#include "TempHome.h"

#include "client/auth/CredentialSources.h"
#include "client/base/Base64.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zeltest {
namespace {

using namespace std::chrono_literals;

// The tests bind a proxy to a TestKernel that plays back queued replies in order, and give the
// connection a prompt fed by a netrc source. This 401 is what makes the connection ask that
// prompt; what the source finds decides whether the request goes out again, the call is cancelled,
// or the 401 becomes the call's error. The last test needs no credentials: it checks which cause
// and status a transport error carries for each kind of failure.
Reply unauthorized() { return Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\""); }

TEST(NetrcCredentials, SentAgainWithTheEntryOfTheHost) {
  const ForgetCredentials forget;
  TempHome home;
  // The entry of another host comes first with its own login, so taking the first entry instead of
  // the matching one would fail the header check. The quotes keep the space inside the password.
  home.netrc("machine other login x password y\nmachine 127.0.0.1 login admin password \"s3 cret\"\n", 0600);
  TestKernel k;
  k.reply(unauthorized());
  k.reply(versionReply(7));
  auto sk = bindTo<IZELSimpleKernel>(k);
  sk->Rio().connection().setCredentialPrompt(zel::promptFrom({zel::fromNetrc()}));
  EXPECT_EQ(sk->GetKernelVersion(), 7);
  const auto rs = k.requests();
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(rs[0].header("Authorization"), "");
  EXPECT_EQ(rs[1].header("Authorization"), "Basic " + zel::base64Encode("admin:s3 cret"));
}

TEST(NetrcCredentials, AbsentOrRefusedFileCancelsTheCall) {
  // Mode 0 stands for no file at all: the file is written only for a nonzero mode. 0644 lets
  // others read the file, which is enough for it to be refused.
  for (const mode_t mode : {mode_t{0}, mode_t{0644}}) {
    SCOPED_TRACE(mode);
    const ForgetCredentials forget;
    TempHome home;
    if (mode != 0) home.netrc("default login admin password pw\n", mode);
    TestKernel k;
    k.reply(unauthorized());
    auto sk = bindTo<IZELSimpleKernel>(k);
    std::vector<std::string> warnings;
    sk->Rio().connection().setCredentialPrompt(
        zel::promptFrom({zel::fromNetrc([&](const std::string& w) { warnings.push_back(w); })}));
    expectError<zel::Cancelled>([&] { sk->GetKernelVersion(); });
    EXPECT_EQ(k.requestCount(), 1u);
    // A missing file is silent, while a refused one gives exactly one warning.
    EXPECT_EQ(warnings.size(), mode == 0 ? 0u : 1u);
  }
}

// A wrong password in the file is not asked again and again: after a few rounds the 401 is
// the call's error.
TEST(NetrcCredentials, WrongPasswordEndsWithTheStatus) {
  const ForgetCredentials forget;
  TempHome home;
  home.netrc("default login admin password wrong\n", 0600);
  TestKernel k;
  for (int i = 0; i < 5; ++i) k.reply(unauthorized());
  auto sk = bindTo<IZELSimpleKernel>(k);
  sk->Rio().connection().setCredentialPrompt(zel::promptFrom({zel::fromNetrc()}));
  const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
  EXPECT_EQ(e.status(), 401);
  EXPECT_EQ(e.cause(), zel::TransportError::Cause::HttpStatus);
}

TEST(TransportCause, SetWhereTheErrorIsRaised) {
  using C = zel::TransportError::Cause;
  {
    TestKernel k;
    k.reply(Reply::http(404, "Not Found"));
    const auto e = expectError<zel::TransportError>([&] { bindTo<IZELSimpleKernel>(k)->GetKernelVersion(); });
    EXPECT_EQ(e.cause(), C::HttpStatus);
    EXPECT_EQ(e.status(), 404);
  }
  {
    TestKernel k;
    // The label text/html decides the cause here, before the body counts as a broken SOAP answer.
    k.reply(Reply::soap("<html/>").contentType("text/html"));
    const auto e = expectError<zel::TransportError>([&] { bindTo<IZELSimpleKernel>(k)->GetKernelVersion(); });
    EXPECT_EQ(e.cause(), C::ContentType);
  }
  {
    TestKernel k;
    k.reply(Reply::never());
    auto sk = bindTo<IZELSimpleKernel>(k);
    shortTimeouts(*sk, 200ms);
    EXPECT_EQ(expectError<zel::TransportError>([&] { sk->GetKernelVersion(); }).cause(), C::TimedOut);
  }
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  rio->SetURL("http://127.0.0.1:" + std::to_string(freePort()) + "/soap/IZELSimpleKernel");
  const auto refused = expectError<zel::TransportError>([&] { IZELSimpleKernel::Bind(rio)->GetKernelVersion(); });
  EXPECT_EQ(refused.cause(), C::Refused) << refused.what();
  // No HTTP answer arrived, so there is no status to report, unlike the 404 above.
  EXPECT_EQ(refused.status(), 0);
  // The top-level name "invalid" is reserved and does not resolve. The same TZELRio serves again,
  // only with another URL.
  rio->SetURL("http://no-such-host.invalid:3773/soap/IZELSimpleKernel");
  EXPECT_EQ(expectError<zel::TransportError>([&] { IZELSimpleKernel::Bind(rio)->GetKernelVersion(); }).cause(),
            C::NameNotFound);
}

}  // namespace
}  // namespace zeltest
