// The transport's own rules: a first-byte limit chosen per operation, answers in writes of any
// size, IPv6 and unresolvable host words, and the trace of what travels.
#include "ClientTestSupport.h"
#include "Environment.h"

#include "api/UZELScriptEngine.h"
#include "client/http/Endpoint.h"
#include "kernel/UZELKernel.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace zeltest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kScriptEngineNs = "urn:UZELTypes-IZELScriptEngine";

zel::Timeouts firstByteLimits(std::chrono::milliseconds ordinary, std::chrono::milliseconds waiting) {
  zel::Timeouts t;
  t.firstByte = ordinary;
  t.firstByteWaiting = waiting;
  return t;
}

Reply scriptOutput(std::string_view text) {
  return Reply::soap(
      soapResponse("ExecuteScriptResponse", "<return>" + std::string(text) + "</return>", kScriptEngineNs));
}

TEST(FirstByteLimit, SilentKernelEndsAnOrdinaryCallAndTheNextCallWorks) {
  TestKernel k;
  k.reply({Reply::never(), versionReply(5)});
  auto sk = bindTo<IZELSimpleKernel>(k);
  sk->Rio().connection().setTimeouts(firstByteLimits(300ms, 0ms));
  const auto start = Clock::now();
  const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
  EXPECT_GE(Clock::now() - start, 300ms);
  EXPECT_EQ(e.status(), 0);
  EXPECT_EQ(std::string(e.what()), "Timed out after 0.3 s waiting for the answer" + networkSuffix(k));
  EXPECT_FALSE(sk->Rio().connection().isOpen());
  EXPECT_EQ(sk->GetKernelVersion(), 5);
  EXPECT_EQ(k.connectionsAccepted(), 2);
}

// Only a script run that waits for the script (DoWait true) is exempt from the ordinary limit;
// it has a limit of its own, none unless set.
TEST(FirstByteLimit, ChosenByTheOperationAndItsWaitFlag) {
  struct Case {
    const char* name;
    bool doWait;
    std::chrono::milliseconds ordinary, waiting;
    bool answered;
  } cases[] = {
      {"DoWait answered after the ordinary limit", true, 200ms, 0ms, true},
      {"DoWait within its own limit", true, 200ms, 3000ms, true},
      {"DoWait beyond its own limit", true, 3000ms, 200ms, false},
      {"no DoWait: the ordinary limit", false, 200ms, 0ms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestKernel k;
    k.reply(scriptOutput("done").after(700ms));
    k.reply(scriptOutput("again"));
    auto engine = bindTo<IZELScriptEngine>(k);
    engine->Rio().connection().setTimeouts(firstByteLimits(c.ordinary, c.waiting));
    if (c.answered) {
      EXPECT_EQ(engine->ExecuteScript(23456, c.doWait), "done");
    } else {
      const auto e = expectError<zel::TransportError>([&] { engine->ExecuteScript(23456, c.doWait); });
      EXPECT_EQ(std::string(e.what()),
                "Timed out after 0.2 s waiting for the answer - URL:" + k.url("IZELScriptEngine") +
                    " - SOAPAction:" + action(kScriptEngineNs, "ExecuteScript"));
    }
    EXPECT_EQ(engine->ExecuteScript(23456, c.doWait), "again");
  }
}

// The limit is for the whole head, not for each read of it: a kernel that drips its head one
// byte at a time, each byte well within the limit, cannot hold a call for ever.
TEST(FirstByteLimit, CoversTheWholeHeadNotEachByteOfIt) {
  TestKernel k;
  k.reply(versionReply(5).drip(50ms, 60));  // 3 s for the head's first 60 bytes
  auto sk = bindTo<IZELSimpleKernel>(k);
  sk->Rio().connection().setTimeouts(firstByteLimits(400ms, 0ms));
  const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
  EXPECT_EQ(std::string(e.what()), "Timed out after 0.4 s waiting for the answer" + networkSuffix(k));
  EXPECT_EQ(e.cause(), zel::TransportError::Cause::TimedOut);
}

// Interim answers, each well within the limit, do not start it again: a kernel that keeps
// sending them cannot hold an ordinary call for ever.
TEST(FirstByteLimit, CoversInterimAnswersToo) {
  TestKernel k;
  std::string interim;
  for (int i = 0; i < 12; ++i) interim += "HTTP/1.1 102 Processing\r\n\r\n";  // 28 bytes each
  k.reply(Reply::bytes(interim + "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 0\r\n\r\n")
              .drip(5ms, interim.size()));  // 140 ms for each, 1.7 s for all
  auto sk = bindTo<IZELSimpleKernel>(k);
  sk->Rio().connection().setTimeouts(firstByteLimits(400ms, 0ms));
  const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
  EXPECT_EQ(std::string(e.what()), "Timed out after 0.4 s waiting for the answer" + networkSuffix(k));
}

zel::Timeouts wholeCallLimits(std::chrono::milliseconds ordinary, std::chrono::milliseconds waiting) {
  zel::Timeouts t;
  t.total = ordinary;
  t.totalWaiting = waiting;
  return t;
}

// A kernel that drips its answer a byte at a time, each byte well within the idle limit,
// cannot hold a call past the whole call's limit; an answer within it is read. A script run
// that waits for the script has a whole limit of its own, none unless set.
TEST(WholeCallLimit, EndsADrippingAnswerAndKeepsToTheWaitFlag) {
  struct Case {
    const char* name;
    bool doWait;
    std::chrono::milliseconds ordinary, waiting;
    std::size_t drippedBytes;  // of the body, 20 ms each
    bool answered;
  } cases[] = {
      {"an answer within the limit", false, 2000ms, 0ms, 10, true},
      {"an answer dripping beyond the limit", false, 400ms, 0ms, 0, false},
      {"DoWait: not the ordinary limit", true, 300ms, 0ms, 30, true},
      {"DoWait beyond its own limit", true, 3000ms, 400ms, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestKernel k;
    k.reply(scriptOutput("done").drip(20ms, c.drippedBytes, true));
    k.reply(scriptOutput("again"));
    auto engine = bindTo<IZELScriptEngine>(k);
    engine->Rio().connection().setTimeouts(wholeCallLimits(c.ordinary, c.waiting));
    const auto start = Clock::now();
    if (c.answered) {
      EXPECT_EQ(engine->ExecuteScript(23456, c.doWait), "done");
    } else {
      const auto e = expectError<zel::TransportError>([&] { engine->ExecuteScript(23456, c.doWait); });
      EXPECT_EQ(std::string(e.what()), "Timed out after 0.4 s for the whole call - URL:" + k.url("IZELScriptEngine") +
                                           " - SOAPAction:" + action(kScriptEngineNs, "ExecuteScript"));
      EXPECT_EQ(e.cause(), zel::TransportError::Cause::TimedOut);
      EXPECT_GE(Clock::now() - start, 400ms);
      EXPECT_LT(Clock::now() - start, 2000ms) << "not the whole answer's 4 s";
    }
    EXPECT_EQ(engine->ExecuteScript(23456, c.doWait), "again");
  }
}

TEST(FirstByteLimit, TheWaitFlagsAreInTheOperationTable) {
  std::vector<std::string> waiting;
  for (const zel::OperationInfo& op : IZELScriptEngine::Service().operations)
    if (op.waitFlag >= 0) {
      EXPECT_EQ(op.params.at(static_cast<std::size_t>(op.waitFlag)).name, "DoWait");
      waiting.emplace_back(op.name);
    }
  EXPECT_EQ(waiting, (std::vector<std::string>{"ExecuteScript", "ExecuteFile", "ExecuteText", "ExecuteScriptEx",
                                               "ExecuteFileEx", "ExecuteTextEx"}));
}

// Every answer is read whole whatever the writes it comes in: one byte per write, or 1 MiB.
TEST(Delivery, AnswersAreReadWholeWhateverTheWrites) {
  const std::string small(200, 's');
  std::string large(5 << 20, 'l');
  for (std::size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>('a' + i % 26);
  auto chunked = [](const std::string& body) {
    const std::string envelope = soapResponse("GetKernelDirResponse", "<return>" + body + "</return>");
    std::string raw = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t i = 0; i < envelope.size(); i += 300'000) {
      const std::string piece = envelope.substr(i, 300'000);
      char size[16];
      std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
      raw += size + piece + "\r\n";
    }
    return Reply::bytes(raw + "0\r\n\r\n");
  };
  auto sized = [](const std::string& body) {
    return Reply::soap(soapResponse("GetKernelDirResponse", "<return>" + body + "</return>"));
  };
  struct Case {
    const char* name;
    Reply reply;
    const std::string& expected;
  } cases[] = {
      {"with a length, one byte per write", sized(small).inWritesOf(1), small},
      {"chunked, one byte per write", chunked(small).inWritesOf(1), small},
      {"with a length, 1 MiB writes", sized(large).inWritesOf(1 << 20), large},
      {"chunked, 1 MiB writes", chunked(large).inWritesOf(1 << 20), large},
  };
  TestKernel k;
  auto sk = bindTo<IZELSimpleKernel>(k);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    k.reply(c.reply);
    k.reply(versionReply(3));
    const std::string got = sk->GetKernelDir();
    EXPECT_EQ(got.size(), c.expected.size());
    EXPECT_TRUE(got == c.expected);
    EXPECT_EQ(sk->GetKernelVersion(), 3) << "the answer ended where it said";
  }
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

TEST(HostWords, Ipv6LoopbackConnects) {
  std::optional<TestKernel> k;
  try {
    k.emplace(Loopback::V6);
  } catch (const std::system_error& e) {
    GTEST_SKIP() << "no IPv6 loopback here: " << e.what();
  }
  k->setFallback(versionReply(6));
  for (const char* host : {"::1", "[::1]", "0:0:0:0:0:0:0:1"}) {
    SCOPED_TRACE(host);
    Settings s(host, k->port());
    zel::TZELKernel kernel;
    const std::string url = kernel.GetSimpleKernel()->Rio().endpoint().url;
    if (std::string_view(host) != "0:0:0:0:0:0:0:1") {
      EXPECT_EQ(url, k->url("IZELSimpleKernel"));
    }
    EXPECT_EQ(kernel.GetSimpleKernel()->GetKernelVersion(), 6);
  }
  EXPECT_EQ(k->requests().at(0).header("Host"), "[::1]:" + std::to_string(k->port()));
}

TEST(HostWords, Ipv6AddressesBecomeBracketedUrls) {
  struct Case {
    const char* host;
    const char* url;
    const char* endpointHost;
  } cases[] = {
      {"::1", "http://[::1]:3773/soap/IZELSimpleKernel", "::1"},
      {"[::1]", "http://[::1]:3773/soap/IZELSimpleKernel", "::1"},
      {"fe80::1%eth0", "http://[fe80::1%25eth0]:3773/soap/IZELSimpleKernel", "fe80::1%eth0"},
      {"[fe80::1%eth0]", "http://[fe80::1%25eth0]:3773/soap/IZELSimpleKernel", "fe80::1%eth0"},
      {"FE80::A:1%wl~p.0_1-x", "http://[FE80::A:1%25wl~p.0_1-x]:3773/soap/IZELSimpleKernel", "FE80::A:1%wl~p.0_1-x"},
      {"fe80::1%a:b", "http://[fe80::1%25a%3Ab]:3773/soap/IZELSimpleKernel", "fe80::1%a:b"},
      {"::ffff:192.0.2.1", "http://[::ffff:192.0.2.1]:3773/soap/IZELSimpleKernel", "::ffff:192.0.2.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    Settings s(c.host, 3773);
    EXPECT_EQ(zel::EndpointURL("IZELSimpleKernel"), c.url);
    const auto rio = zel::CreateServiceProxy("IZELSimpleKernel");
    EXPECT_EQ(rio->endpoint().url, c.url);
    EXPECT_EQ(rio->endpoint().host, c.endpointHost);
  }
  // Words with colons that are no IPv6 address stay as they are, and are refused as before.
  for (const char* host : {"127.0.0.1:80", "fe80::1%", "fe80::1%eth 0", "::1::2"}) {
    SCOPED_TRACE(host);
    Settings s(host, 3773);
    EXPECT_THROW(zel::CreateServiceProxy("IZELSimpleKernel"), zel::TransportError);
  }
}

// A host word as a URL writes it reads back from the URL as the host it names, its zone
// decoded; names and IPv4 addresses stay as they are.
TEST(HostWords, UrlHostReadsBackAsTheSameHost) {
  struct Case {
    const char* host;
    const char* written;
    const char* readBack;
  } cases[] = {
      {"localhost", "localhost", "localhost"},
      {"kernel-1.example_net", "kernel-1.example_net", "kernel-1.example_net"},
      {"192.0.2.7", "192.0.2.7", "192.0.2.7"},
      {"::1", "[::1]", "::1"},
      {"[::1]", "[::1]", "::1"},
      {"fe80::1%eth0", "[fe80::1%25eth0]", "fe80::1%eth0"},
      {"fe80::1%a/b", "[fe80::1%25a%2Fb]", "fe80::1%a/b"},
      {"fe80::1%a%b", "[fe80::1%25a%25b]", "fe80::1%a%b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const std::string written = zel::urlHost(c.host);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(zel::parseEndpoint("http://" + written + ":3773/soap/X").host, c.readBack);
  }
}

TEST(HostWords, UnresolvableNameSaysItWasNotFound) {
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  rio->SetURL("http://no-such-host.invalid:3773/soap/IZELSimpleKernel");
  auto sk = IZELSimpleKernel::Bind(rio);
  const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
  const std::string m = e.what();
  EXPECT_TRUE(m.starts_with("Host 'no-such-host.invalid' not found (")) << m;
  EXPECT_TRUE(
      m.ends_with(") - URL:http://no-such-host.invalid:3773/soap/IZELSimpleKernel - SOAPAction:"
                  "urn:UZELTypes-IZELSimpleKernel#GetKernelVersion"))
      << m;
}

// The trace sees every piece in order, the credentials masked; the bytes of the answer are
// what the kernel sent.
TEST(Trace, EveryPieceInOrderWithCredentialsMasked) {
  const ForgetCredentials forget;
  TestKernel k;
  const std::string body = versionResponse(9);
  k.reply(Reply::http(401, "Unauthorized", "denied").header("WWW-Authenticate", "Basic realm=\"zel\""));
  k.reply(Reply::soap(body).pausingAfter(20, 50ms));  // the status line before the rest of the head
  auto sk = bindTo<IZELSimpleKernel>(k);
  sk->Rio().connection().setCredentialPrompt([](std::string_view, std::string_view, bool) {
    return zel::Credentials{"admin", "s3cret"};
  });
  std::vector<std::pair<zel::TraceEvent, std::string>> seen;
  sk->Rio().connection().setTrace([&](zel::TraceEvent e, std::string_view bytes) {
    if (!seen.empty() && seen.back().first == e)
      seen.back().second += bytes;
    else
      seen.emplace_back(e, std::string(bytes));
  });
  EXPECT_EQ(sk->GetKernelVersion(), 9);

  using E = zel::TraceEvent;
  ASSERT_EQ(seen.size(), 8u);
  const E order[] = {E::RequestHead, E::RequestBody, E::ResponseHead, E::ResponseBody,
                     E::RequestHead, E::RequestBody, E::ResponseHead, E::ResponseBody};
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, order[i]) << i;
  const auto rs = k.requests();
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(seen[0].second, rs[0].head);
  EXPECT_EQ(seen[1].second, rs[0].body);
  EXPECT_TRUE(seen[2].second.starts_with("HTTP/1.1 401 Unauthorized\r\n"));
  EXPECT_TRUE(seen[2].second.ends_with("\r\n\r\n"));
  EXPECT_NE(rs[1].header("Authorization"), "");
  EXPECT_NE(seen[4].second.find("\r\nAuthorization: ***\r\n"), std::string::npos) << seen[4].second;
  EXPECT_TRUE(seen[6].second.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(seen[7].second, body);
  for (const auto& [event, bytes] : seen) {
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(bytes.find(rs[1].header("Authorization").substr(6)), std::string::npos);
  }
}

// The machine's proxy settings for one test, put back afterwards.
class ProxySettings {
 public:
  ProxySettings(const std::string& proxy, const std::string& bypass) {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetEnv(name);
    }
    setEnv("http_proxy", proxy);
    if (!bypass.empty()) setEnv("no_proxy", bypass);
  }
  ~ProxySettings() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setEnv(name, *value);
      else
        unsetEnv(name);
    }
  }
  ProxySettings(const ProxySettings&) = delete;
  ProxySettings& operator=(const ProxySettings&) = delete;

 private:
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Through the proxy server of the machine's settings: the whole URL as the target, the user
// information of the setting as Proxy-Authorization, a 407 answered through the prompt.
TEST(ProxyServer, CarriesTheCallAndAsksForItsCredentials) {
  const ForgetCredentials forget;
  TestKernel proxy;
  proxy.reply(Reply::http(407, "Proxy Authentication Required").header("Proxy-Authenticate", "Basic realm=\"gw\""));
  proxy.reply(versionReply(4));
  ProxySettings settings("http://alice:pw@127.0.0.1:" + std::to_string(proxy.port()) + "/", "");
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  rio->SetURL("http://kernel.example:3773/soap/IZELSimpleKernel");
  std::vector<std::string> asked;
  rio->connection().setCredentialPrompt([&](std::string_view target, std::string_view realm, bool isProxy) {
    asked.push_back(std::string(target) + " " + std::string(realm) + (isProxy ? " proxy" : " server"));
    return zel::Credentials{"bob", "secret"};
  });
  EXPECT_EQ(IZELSimpleKernel::Bind(rio)->GetKernelVersion(), 4);
  EXPECT_EQ(asked, std::vector<std::string>{"127.0.0.1:" + std::to_string(proxy.port()) + " gw proxy"});
  const auto rs = proxy.requests();
  ASSERT_EQ(rs.size(), 2u);
  for (const Request& r : rs) {
    EXPECT_EQ(r.target, "http://kernel.example:3773/soap/IZELSimpleKernel");
    EXPECT_EQ(r.header("Host"), "kernel.example:3773");
  }
  EXPECT_EQ(rs[0].header("Proxy-Authorization"), "Basic YWxpY2U6cHc=");      // alice:pw
  EXPECT_EQ(rs[1].header("Proxy-Authorization"), "Basic Ym9iOnNlY3JldA==");  // bob:secret
}

TEST(ProxyServer, BypassedForListedHostsAndLoopback) {
  TestKernel proxy;
  ProxySettings settings("127.0.0.1:" + std::to_string(proxy.port()), "other.test, .example");
  for (const char* url :
       {"http://kernel.example:3773/soap/IZELSimpleKernel", "http://example:3773/soap/IZELSimpleKernel"}) {
    SCOPED_TRACE(url);
    auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
    rio->SetURL(url);
    const auto e = expectError<zel::TransportError>([&] { IZELSimpleKernel::Bind(rio)->GetKernelVersion(); });
    EXPECT_NE(std::string(e.what()).find(" not found ("), std::string::npos) << "connected directly: " << e.what();
  }
  TestKernel kernel;
  kernel.reply(versionReply(2));
  EXPECT_EQ(bindTo<IZELSimpleKernel>(kernel)->GetKernelVersion(), 2) << "loopback never goes through the proxy";
  EXPECT_EQ(proxy.requestCount(), 0u);
}

// An entry names a domain: the host itself and the names under it, not every name that ends in
// the same letters.
TEST(ProxyServer, BypassedOnlyAtADotBoundary) {
  TestKernel proxy;
  proxy.setFallback(versionReply(4));
  ProxySettings settings("127.0.0.1:" + std::to_string(proxy.port()), "example.test");
  const struct {
    const char* host;
    bool viaProxy;
  } cases[] = {{"badexample.test", true}, {"example.test", false}, {"sub.example.test", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
    rio->SetURL(std::string("http://") + c.host + ":3773/soap/IZELSimpleKernel");
    auto sk = IZELSimpleKernel::Bind(rio);
    if (c.viaProxy) {
      EXPECT_EQ(sk->GetKernelVersion(), 4);
    } else {
      const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
      EXPECT_EQ(e.cause(), zel::TransportError::Cause::NameNotFound) << e.what();
    }
  }
  const auto rs = proxy.requests();
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].target, "http://badexample.test:3773/soap/IZELSimpleKernel");
}

// An IPv6 address's zone means something on this machine only: the Host header leaves it out.
// Through a proxy server, which records the head, so that no route to the address is needed.
TEST(ProxyServer, HostHeaderOfAnIpv6AddressLeavesItsZoneOut) {
  TestKernel proxy;
  proxy.setFallback(versionReply(7));
  ProxySettings proxySettings("127.0.0.1:" + std::to_string(proxy.port()), "");
  Settings s("fe80::1%eth0", 3773);
  zel::TZELKernel kernel;
  EXPECT_EQ(kernel.GetSimpleKernel()->GetKernelVersion(), 7);
  const auto rs = proxy.requests();
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].target, "http://[fe80::1%25eth0]:3773/soap/IZELSimpleKernel");
  EXPECT_EQ(rs[0].header("Host"), "[fe80::1]:3773");
}

TEST(Credentials, DeclinedPromptCancelsTheCallSilently) {
  const ForgetCredentials forget;
  TestKernel k;
  k.reply(Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\""));
  k.reply(versionReply(8));
  auto sk = bindTo<IZELSimpleKernel>(k);
  int asked = 0;
  sk->Rio().connection().setCredentialPrompt([&](std::string_view, std::string_view realm, bool isProxy) {
    ++asked;
    EXPECT_EQ(realm, "zel");
    EXPECT_FALSE(isProxy);
    return std::optional<zel::Credentials>{};
  });
  expectError<zel::Cancelled>([&] { sk->GetKernelVersion(); });
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(sk->Rio().connection().isOpen());
  EXPECT_EQ(sk->GetKernelVersion(), 8);
  EXPECT_EQ(k.requests().at(1).header("Authorization"), "");
}

}  // namespace
}  // namespace zeltest
