// One kept-alive connection per proxy, its reopening, and the instance-ID header that a
// proxy sends with every request.
#include "ClientTestSupport.h"

#include "api/UZELModule.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELVariableManager.h"

namespace zeltest {
namespace {

// Binding must open nothing, and twenty calls must then share one socket. Connections are numbered
// from 1 and requests on a connection from 0, so the first call shows as connection 1, index 0 and
// the last as connection 1, index 19.
TEST(Connection, CallsShareOneKeptConnection) {
  TestKernel k;
  k.setFallback(versionReply(1));
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(k.connectionsAccepted(), 0) << "binding a proxy sends nothing";
  for (int i = 0; i < 20; ++i) sk->GetKernelVersion();
  EXPECT_EQ(k.connectionsAccepted(), 1);
  const auto rs = k.requests();
  ASSERT_EQ(rs.size(), 20u);
  for (std::size_t i = 0; i < rs.size(); ++i) {
    EXPECT_EQ(rs[i].connection, 1);
    EXPECT_EQ(rs[i].indexOnConnection, static_cast<int>(i));
  }
}

// The calls alternate between the proxies so that wrong sharing shows in the count: one connection
// for both would give 1, a new one for each call would give 6, and one kept per proxy gives 2.
TEST(Connection, EachProxyHasItsOwnConnection) {
  TestKernel k;
  k.setFallback(versionReply(1));
  auto a = bindTo<IZELSimpleKernel>(k);
  auto b = bindTo<IZELSimpleKernel>(k);
  for (int i = 0; i < 3; ++i) {
    a->GetKernelVersion();
    b->GetKernelVersion();
  }
  EXPECT_EQ(k.connectionsAccepted(), 2);
}

// The three replies are consumed in call order, so the 404 meets the second call. An HTTP error
// reaches the caller as a TransportError carrying the status, and the same proxy must stay usable
// afterwards without being bound again.
TEST(Connection, CallAfterTransportErrorReconnects) {
  TestKernel k;
  k.reply(versionReply(1));
  k.reply(Reply::http(404, "Not Found"));
  k.reply(versionReply(3));
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(sk->GetKernelVersion(), 1);
  EXPECT_EQ(expectError<zel::TransportError>([&] { sk->GetKernelVersion(); }).status(), 404);
  EXPECT_EQ(sk->GetKernelVersion(), 3);
  const auto rs = k.requests();
  ASSERT_EQ(rs.size(), 3u);
  // The refused request still went out on the kept connection; only the call after it needs a new
  // one.
  EXPECT_EQ(rs[1].connection, 1);
  EXPECT_EQ(rs[2].connection, 2) << "the failed exchange closed the connection";
  // This waits instead of checking once, because the kernel notices the end of a connection in its
  // own time.
  EXPECT_TRUE(k.waitForClosed(1));
}

// Each answer ends its connection, so five calls need five connections. The request count is
// checked as well, because a client that sent into a dying connection and then repeated itself
// could still return the right versions.
TEST(Connection, PeerAnsweringConnectionCloseWorksCallAfterCall) {
  TestKernel k;
  k.setFallback([](const Request&) { return versionReply(8).closing(); });
  auto sk = bindTo<IZELSimpleKernel>(k);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sk->GetKernelVersion(), 8);
  EXPECT_EQ(k.connectionsAccepted(), 5);
  EXPECT_EQ(k.requestCount(), 5u) << "no request was sent twice";
}

// The kernel closes (or resets) the kept connection between calls without announcing it: the
// next call sees that before its request goes out and opens a new connection, so each request
// reaches the kernel once.
TEST(Connection, PeerClosingIdleConnectionIsReplacedBeforeTheRequest) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    TestKernel k;
    k.setFallback([reset](const Request&) {
      Reply r = versionReply(4);
      r.closeAfter = true;
      r.reset = reset;
      return r;
    });
    auto sk = bindTo<IZELSimpleKernel>(k);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(sk->GetKernelVersion(), 4);
      // Without this wait the next call could start before the close has arrived, and its request
      // would be lost on the old connection instead of going out on a new one. A failed wait ends
      // the test, since the later counts would depend on that race.
      ASSERT_TRUE(k.waitForClosed(i + 1));
    }
    EXPECT_EQ(k.connectionsAccepted(), 4);
    const auto rs = k.requests();
    ASSERT_EQ(rs.size(), 4u) << "no request was sent twice";
    for (std::size_t i = 0; i < rs.size(); ++i) {
      // Request i must be the first and only one on connection i + 1: the third call, for example,
      // has i = 2, connection 3 and index 0.
      EXPECT_EQ(rs[i].connection, static_cast<int>(i + 1));
      EXPECT_EQ(rs[i].indexOnConnection, 0);
    }
  }
}

// A kernel that reads a request and then drops the kept connection: it may have acted (run the
// script, written the value), so the call ends with the transport error and the request is
// not sent again. The next call opens a new connection.
TEST(Connection, RequestLostAfterItWentOutIsNeverSentAgain) {
  const std::string engineNs = "urn:UZELTypes-IZELScriptEngine";
  // One row for each operation tried: a plain query, a script run and a write, so the rule is
  // shown not to depend on what the operation does. The operation and nameSpace build both the
  // scripted response and the SOAPAction expected in the error text, so they must match what the
  // call really sends.
  const struct {
    const char* operation;
    std::string nameSpace;
    std::string service;
    std::string resultXml;
    std::function<void(const TestKernel&)> call;  // the same proxy twice: the second call reuses its connection
  } calls[] = {
      {"GetKernelVersion", kSimpleKernelNs, "IZELSimpleKernel", "<return>1</return>",
       [](const TestKernel& k) {
         auto p = bindTo<IZELSimpleKernel>(k);
         p->GetKernelVersion();
         p->GetKernelVersion();
       }},
      {"ExecuteScript", engineNs, "IZELScriptEngine", "<return>done</return>",
       [](const TestKernel& k) {
         auto p = bindTo<IZELScriptEngine>(k);
         p->ExecuteScript(12345, true);
         p->ExecuteScript(12345, true);
       }},
      {"WriteVariableInteger", kVariableManagerNs, "IZELVariableManager", "",
       [](const TestKernel& k) {
         auto p = bindTo<IZELVariableManager>(k);
         p->WriteVariableInteger(12345, 5);
         p->WriteVariableInteger(12345, 5);
       }},
  };
  for (const auto& c : calls) {
    for (const bool reset : {false, true}) {
      SCOPED_TRACE(std::string(c.operation) + (reset ? ", reset" : ", closed"));
      TestKernel k;
      const std::string response = soapResponse(std::string(c.operation) + "Response", c.resultXml, c.nameSpace);
      // The first reply is complete, so the connection is kept; the second is cut before its first
      // byte, so the kernel has the request but the client gets no answer.
      k.reply({Reply::soap(response), Reply::soap(response).cutAt(Cut::BeforeAnyByte, reset)});
      // The lambda makes both calls, so an error from the first would be caught here too. The two
      // requests counted below show that it was the second that failed.
      const auto e = expectError<zel::TransportError>([&] { c.call(k); });
      // Status 0 means that no HTTP status was received, unlike the 404 in the test above.
      EXPECT_EQ(e.status(), 0);
      EXPECT_EQ(e.cause(), zel::TransportError::Cause::Lost);
      const std::string url = k.url(c.service);
      // Only the URL and SOAPAction part is compared, so the text in front of it may differ
      // between a close and a reset.
      EXPECT_NE(std::string(e.what()).find(" - URL:" + url + " - SOAPAction:" + action(c.nameSpace, c.operation)),
                std::string::npos)
          << e.what();
      const auto rs = k.requests();
      ASSERT_EQ(rs.size(), 2u) << "the lost request reached the kernel once";
      EXPECT_EQ(rs[1].connection, 1) << "the kept connection carried it";
      EXPECT_EQ(k.connectionsAccepted(), 1);
    }
  }
}

// Here the loss hits the very first request, with no earlier use of the connection to blame. A
// hidden retry would take the waiting second reply and return 2 instead of throwing, so the
// request count is checked before the next call fetches that reply.
TEST(Connection, FreshConnectionLostBeforeTheAnswerIsNotRetried) {
  TestKernel k;
  k.reply({versionReply(1).cutAt(Cut::BeforeAnyByte), versionReply(2)});
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(expectError<zel::TransportError>([&] { sk->GetKernelVersion(); }).status(), 0);
  EXPECT_EQ(k.requestCount(), 1u);
  EXPECT_EQ(sk->GetKernelVersion(), 2);
}

// An answer that says "Connection: close" ends the connection's use even when the close
// itself arrives late: the next call opens a new connection instead of writing into this one.
TEST(Connection, ConnectionCloseIsHonouredBeforeTheCloseArrives) {
  TestKernel k;
  k.reply({versionReply(1).header("Connection", "close"), versionReply(2)});
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(sk->GetKernelVersion(), 1);  // the kernel keeps its end open: the reply has no close
  EXPECT_EQ(sk->GetKernelVersion(), 2);
  const auto rs = k.requests();
  ASSERT_EQ(rs.size(), 2u);
  // The second request must arrive on a new connection although the kernel has not closed the
  // first: the header alone decides.
  EXPECT_EQ(rs[1].connection, 2);
  EXPECT_EQ(k.connectionsAccepted(), 2);
}

// The header blocks of a request, each as (name, ID text, ID type).
struct HeaderBlock {
  QName name;
  QName type;
  // Text of the block's first child, or empty when the block has no children.
  std::string id;
  QName idType;
  // True when the attribute is present at all, whatever its value: mustUnderstand="0" would count
  // too. The same holds for actor.
  bool mustUnderstand;
  bool actor;
};

// Parses a request body and returns its header blocks in document order; a request without a
// Header gives an empty list, which callers judge by size. The checks are EXPECT and not ASSERT
// because a fatal assertion returns without a value and cannot stand in a function that returns
// one.
std::vector<HeaderBlock> headerBlocks(const std::string& body) {
  SoapView v(body);
  EXPECT_TRUE(v.ok()) << v.error();
  std::vector<HeaderBlock> out;
  if (!v.header()) return out;
  for (auto block : children(v.header())) {
    const auto fields = children(block);
    // The entry is added before its children are checked, so a malformed block still shows in the
    // result. The first child is read only if there is one.
    out.push_back({nameOf(block), xsiType(block), fields.empty() ? "" : text(fields[0]),
                   fields.empty() ? QName{} : xsiType(fields[0]),
                   static_cast<bool>(attr(block, kEnvNs, "mustUnderstand")),
                   static_cast<bool>(attr(block, kEnvNs, "actor"))});
    EXPECT_EQ(fields.size(), 1u);
    if (!fields.empty()) {
      // The extra parentheses keep the comma inside the braces from splitting the macro's
      // arguments. The empty namespace demands an unqualified ID element.
      EXPECT_EQ(nameOf(fields[0]), (QName{"", "ID"}));
    }
  }
  return out;
}

// Seven calls but six requests: two successes, a 404, a fault, an unreadable answer, a call that
// fails before sending, and a last success. The header must survive every kind of failure in
// between, and the expected exceptions follow the order of the replies.
TEST(IdHeader, EveryRequestCarriesItOnce) {
  TestKernel k;
  k.reply({versionReply(1), versionReply(2), Reply::http(404, "Not Found"), Reply::fault("Server", "boom"),
           Reply::bytes("garbage\r\n\r\n"), versionReply(3)});
  // 40000 lies above 32767, so a 16-bit value widened with its sign would arrive as -25536
  // instead.
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 40000);
  rio->SetURL(k.url("IZELSimpleKernel"));
  auto sk = IZELSimpleKernel::Bind(rio);
  sk->GetKernelVersion();
  sk->GetKernelVersion();
  EXPECT_THROW(sk->GetKernelVersion(), zel::TransportError);
  EXPECT_THROW(sk->GetKernelVersion(), zel::FaultError);
  EXPECT_THROW(sk->GetKernelVersion(), zel::TransportError);
  // A request that cannot be built sends nothing and leaves the header in place.
  EXPECT_THROW(sk->LogMessage(1, 2, "a\x01", "b"), zel::ConversionError);
  // Getting 3, the last scripted reply, also shows that the failed LogMessage used none up.
  EXPECT_EQ(sk->GetKernelVersion(), 3);

  const auto rs = k.requests();
  ASSERT_EQ(rs.size(), 6u);
  for (const Request& r : rs) {
    SCOPED_TRACE(r.body);
    const auto blocks = headerBlocks(r.body);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, (QName{"urn:UZELModuleTypes", "TIDHeader"}));
    EXPECT_EQ(blocks[0].type, (QName{"urn:UZELModuleTypes", "TIDHeader"}));
    EXPECT_EQ(blocks[0].id, "40000") << "widened without sign";
    EXPECT_EQ(blocks[0].idType, (QName{std::string(kXsd), "int"}));
    EXPECT_FALSE(blocks[0].mustUnderstand);
    EXPECT_FALSE(blocks[0].actor);
    SoapView v(r.body);
    EXPECT_STREQ(attr(v.header(), kEnvNs, "encodingStyle").value(), kEncNs.data());
    // The Header comes before the Body; the header's prefix is NS1, so the operation gets NS2.
    EXPECT_EQ(nameOf(children(v.envelope()).at(0)).local, "Header");
    EXPECT_STREQ(v.header().attribute("xmlns:NS1").value(), "urn:UZELModuleTypes");
    EXPECT_EQ(v.operation(), (QName{kSimpleKernelNs, "GetKernelVersion"}));
    EXPECT_STREQ(v.operationNode().name(), "NS2:GetKernelVersion");
  }
}

// The 404 in the middle makes the third call go through the recovery after an error, which must
// not add a header either.
TEST(IdHeader, InstanceZeroNeverSendsAHeader) {
  TestKernel k;
  k.reply({versionReply(1), Reply::http(404, "Not Found"), versionReply(2)});
  auto sk = bindTo<IZELSimpleKernel>(k, 0);
  sk->GetKernelVersion();
  EXPECT_THROW(sk->GetKernelVersion(), zel::TransportError);
  sk->GetKernelVersion();
  for (const Request& r : k.requests()) {
    SoapView v(r.body);
    EXPECT_FALSE(v.header()) << r.body;
  }
}

TEST(IdHeader, ReceivedHeaderIsReadAndTaken) {
  TestKernel k;
  // The block uses the prefix m, unlike the NS1 of requests, so it has to be recognised by
  // namespace. The second block is unknown but not mandatory, so the call must succeed despite it.
  const std::string header =
      "<m:TIDHeader xmlns:m=\"urn:UZELModuleTypes\"><ID xsi:type=\"xsd:int\">123</ID></m:TIDHeader>"
      "<skip:Other xmlns:skip=\"urn:other\" SOAP-ENV:mustUnderstand=\"0\"/>";
  k.reply(Reply::soap(soapResponse("GetKernelVersionResponse", "<return>5</return>", kSimpleKernelNs, {}, header)));
  k.reply(versionReply(6));
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  rio->SetURL(k.url("IZELSimpleKernel"));
  auto sk = IZELSimpleKernel::Bind(rio);
  EXPECT_EQ(sk->GetKernelVersion(), 5);
  auto taken = rio->TakeReceivedHeader(TIDHeader::soapType());
  ASSERT_TRUE(taken.has_value());
  // The slot is untyped, so the cast must name exactly what is stored: a unique_ptr to the header,
  // not the header itself.
  const auto* h = static_cast<const std::unique_ptr<TIDHeader>*>(taken->slot());
  ASSERT_NE(h->get(), nullptr);
  EXPECT_EQ((*h)->ID, 123);
  EXPECT_FALSE(rio->TakeReceivedHeader(TIDHeader::soapType()).has_value()) << "taken once";
  // The next call empties the inbound list.
  sk->GetKernelVersion();
  EXPECT_FALSE(rio->TakeReceivedHeader(TIDHeader::soapType()).has_value());
}

// SetURL itself must throw, so a bad address is reported before any call is made; no kernel is
// started here.
TEST(Endpoint, InvalidUrlsAreRejectedWithTheirText) {
  // Besides schemes, user info, ports and queries, the last rows cover IPv6 zones: a bare % not
  // written as %25, an empty zone, an escape that decodes to a space, and an escape cut short
  // after one digit.
  const char* invalid[] = {
      "",
      "127.0.0.1:3773/soap/IZELSimpleKernel",
      "ftp://127.0.0.1/soap/X",
      "http//127.0.0.1/soap/X",
      "file:///etc/passwd",
      "http://user@127.0.0.1:3773/soap/X",
      "http://user:pw@127.0.0.1/soap/X",
      "http://a b:3773/soap/X",
      "http://a?b:3773/soap/X",
      "http://a#b:3773/soap/X",
      "http://127.0.0.1:37x3/soap/X",
      "http://127.0.0.1:3773/soap/X?y=1",
      "http://127.0.0.1:3773/soap/X Y",
      "http://[::1/soap/X",
      "http://[fe80::1%eth0]:3773/soap/X",
      "http://[fe80::1%25]:3773/soap/X",
      "http://[fe80::1%25a%20b]:3773/soap/X",
      "http://[fe80::1%25a%2]:3773/soap/X",
  };
  for (const char* url : invalid) {
    SCOPED_TRACE(url);
    // A new object for each URL keeps one rejected address from influencing the next.
    zel::TZELRio rio(&IZELSimpleKernel::Service, 0);
    const auto e = expectError<zel::TransportError>([&] { rio.SetURL(url); });
    EXPECT_EQ(std::string(e.what()),
              std::string("Ungültige URL '") + url + "' - unterstützt nur Schemata 'http' und 'https'");
    EXPECT_EQ(e.status(), 0);
  }
}

// The scheme is lower-cased while the host keeps its case. A missing port becomes 80 for http, but
// an explicit 0 stays 0 and is not taken for a missing one.
TEST(Endpoint, ValidUrlsAreParsed) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
    std::int64_t port;
    const char* path;
  };
  // IPv6 hosts lose their brackets and their zone is decoded: [fe80::1%25a%3Ab] becomes
  // fe80::1%a:b, with %25 giving the percent sign and %3A the colon.
  const Case cases[] = {
      {"http://127.0.0.1:3773/soap/IZELVariableManager", "http", "127.0.0.1", 3773, "/soap/IZELVariableManager"},
      {"HTTP://Kernel.local/soap/X", "http", "Kernel.local", 80, "/soap/X"},
      {"https://kernel:8443/soap/X", "https", "kernel", 8443, "/soap/X"},
      {"http://[::1]:3773/soap/X", "http", "::1", 3773, "/soap/X"},
      {"http://[fe80::1%25eth0]:3773/soap/X", "http", "fe80::1%eth0", 3773, "/soap/X"},
      {"http://[fe80::1%25a%3Ab]/soap/X", "http", "fe80::1%a:b", 80, "/soap/X"},
      {"http://host:0/soap/X", "http", "host", 0, "/soap/X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    zel::TZELRio rio(&IZELSimpleKernel::Service, 0);
    rio.SetURL(c.url);
    EXPECT_EQ(rio.endpoint().url, c.url);
    EXPECT_EQ(rio.endpoint().scheme, c.scheme);
    EXPECT_EQ(rio.endpoint().host, c.host);
    EXPECT_EQ(rio.endpoint().port, c.port);
    EXPECT_EQ(rio.endpoint().path, c.path);
  }
}

}  // namespace
}  // namespace zeltest
