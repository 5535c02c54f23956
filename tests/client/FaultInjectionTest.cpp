// A broken, overloaded or foreign peer: every case ends one call with a clean error of the
// documented kind, and the same proxy's next call succeeds when the kernel answers again.
#include "ClientTestSupport.h"
#include "Environment.h"

#include <set>

namespace zeltest {
namespace {

using namespace std::chrono_literals;

// Scripted replies break, delay or split an HTTP answer, and the tests check how a proxy's call
// ends and whether its connection survives. The table of network cases pairs each fault with the
// texts it may produce; one loop plays the fault, then a good answer to the same proxy. The
// remaining tests cover a refused or unknown host, and unusual answers that must still be read.
// Counts of connections and requests reveal a hidden retry or a connection dropped without need.
std::string chunkedHead() { return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n"; }

// One fault with every text it may surface as. The function setup, when given, adjusts the
// connection before the call.
struct NetworkCase {
  const char* name;
  Reply reply;
  std::set<std::string> systemTexts;  // what the network layer may call it (a reset races the read)
  std::function<void(zel::HttpConnection&)> setup = {};
};

std::vector<NetworkCase> networkCases() {
  const std::string okBody = versionResponse(1);
  std::vector<NetworkCase> cases;
  // Wine reads a reset as the end of the stream.
  std::set<std::string> reset = {zeltest::net::resetText()};
  if (zeltest::underWine()) reset.insert("end of stream");
  // Once part of the answer has arrived, a reset may be seen as the reset itself, as the end of
  // the stream or as an incomplete message, so all three pass.
  const std::set<std::string> lost = {zeltest::net::resetText(), "end of stream", "partial message"};
  cases.push_back({"reset before any byte", Reply::soap(okBody).cutAt(Cut::BeforeAnyByte, true), reset});
  cases.push_back({"reset after the headers", Reply::soap(okBody).cutAt(Cut::AfterHeaders, true), lost});
  cases.push_back({"reset in the middle of the body", Reply::soap(okBody).cutAt(Cut::MidBody, true), lost});
  cases.push_back({"closed before any byte", Reply::soap(okBody).cutAt(Cut::BeforeAnyByte), {"end of stream"}});
  // Compared with the case before, the message has begun here, so the same orderly close counts as
  // a partial message instead of the end of the stream.
  cases.push_back({"closed after the headers", Reply::soap(okBody).cutAt(Cut::AfterHeaders), {"partial message"}});
  cases.push_back(
      {"body shorter than its Content-Length", Reply::soap(okBody).cutAt(Cut::MidBody), {"partial message"}});
  {
    Reply r = Reply::bytes(chunkedHead() + "zz\r\n" + okBody + "\r\n0\r\n\r\n");
    cases.push_back({"chunk size that is no number", r, {"bad chunk"}});
  }
  {
    // Chunk sizes are hexadecimal: 10 announces 16 bytes, and the longer body goes on where the
    // line break after the chunk should stand.
    Reply r = Reply::bytes(chunkedHead() + "10\r\n" + okBody + "\r\n0\r\n\r\n");
    cases.push_back({"chunk longer than its size", r, {"bad chunk"}});
  }
  {
    // Twenty hexadecimal digits make 80 bits. Either refusing the number or exceeding the limit is
    // a correct end.
    Reply r = Reply::bytes(chunkedHead() + "FFFFFFFFFFFFFFFFFFFF\r\nxx");
    cases.push_back({"chunk size beyond 64 bits", r, {"bad chunk", "body limit exceeded"}});
  }
  {
    // This size, 2^47 - 1, fits into 64 bits, so the number itself is valid and the body limit has
    // to stop it, although only two bytes follow.
    Reply r = Reply::bytes(chunkedHead() + "7FFFFFFFFFFF\r\nxx");
    cases.push_back({"chunk size beyond the body limit", r, {"body limit exceeded"}});
  }
  {
    Reply r = Reply::bytes(chunkedHead() + "5\r\nabc");
    // Five bytes are announced and three sent. The close is what ends the wait for the other two;
    // without it this would be a stall.
    r.closeAfter = true;
    cases.push_back({"chunked body cut short", r, {"partial message"}});
  }
  cases.push_back({"status line that is not HTTP", Reply::bytes("SSH-2.0-OpenSSH_9.2\r\n\r\n"), {"bad version"}});
  cases.push_back({"status line without a code", Reply::bytes("HTTP/1.1 OK\r\n\r\n"), {"bad status"}});
  cases.push_back(
      {"header line without a colon", Reply::bytes("HTTP/1.1 200 OK\r\nbroken header\r\n\r\n"), {"bad field"}});
  cases.push_back({"two different Content-Lengths",
                   Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"),
                   {"bad Content-Length"}});
  {
    Reply r = Reply::soap(okBody);
    r.streamBytes = 1ull << 30;  // declared 1 GB: refused at the header, nothing is buffered
    cases.push_back({"declared length of 1 GB", r, {"body limit exceeded"}});
  }
  {
    Reply r = Reply::soap("");
    // A chunked body declares no total, so the limit can only take effect while reading: 4 MiB are
    // streamed against the 1 MiB that setup allows.
    r.streamBytes = 4ull << 20;
    r.streamChunked = true;
    cases.push_back({"chunked body beyond the limit", r, {"body limit exceeded"}, [](zel::HttpConnection& c) {
                       zel::HttpLimits l;
                       l.maxBodyBytes = 1 << 20;
                       c.setLimits(l);
                     }});
  }
  {
    Reply r = Reply::soap(okBody);
    r.headerFillerBytes = 1 << 20;
    cases.push_back({"headers of 1 MB", r, {"header limit exceeded"}});
  }
  // The wait for the answer's head says how long it waited.
  cases.push_back({"accepts and never answers", Reply::never(), {"Timed out after 0.4 s waiting for the answer"}});
  {
    Reply r = versionReply(1);
    r.headers.clear();
    r.body.clear();
    r.status = 200;
    // The header promises 500 bytes and five follow, with the connection left open, so the pause
    // runs into the timeout instead of ending as a partial message.
    r.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 500\r\n\r\n<SOAP";
    cases.push_back({"body stalls part way", r, {"The socket was closed due to a timeout"}});
  }
  return cases;
}

TEST(FaultInjection, NetworkFailuresEndOneCallCleanly) {
  for (NetworkCase& c : networkCases()) {
    SCOPED_TRACE(c.name);
    TestKernel k;
    k.reply(c.reply);
    // The good answer is queued before the first call. If the client retried on its own, it would
    // receive 42 and the expected error would not come.
    k.reply(versionReply(42));
    // A fresh proxy: the first exchange is on a new connection, so nothing is retried.
    auto sk = bindTo<IZELSimpleKernel>(k);
    // The 0.4 s in the text expected for the silent peer comes from this value; change both
    // together.
    shortTimeouts(*sk, 400ms);
    if (c.setup) c.setup(sk->Rio().connection());
    const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
    EXPECT_EQ(e.status(), 0);
    const std::string m = e.what();
    const std::string suffix = networkSuffix(k);
    // This must hold before the subtraction below: with a message shorter than the suffix, the
    // unsigned length would wrap around.
    ASSERT_TRUE(m.ends_with(suffix)) << m;
    const std::string systemText = m.substr(0, m.size() - suffix.size());
    EXPECT_TRUE(c.systemTexts.contains(systemText)) << "system text: '" << systemText << "'";
    EXPECT_FALSE(sk->Rio().connection().isOpen()) << "a failed exchange closes the connection";
    EXPECT_EQ(sk->GetKernelVersion(), 42);
    // One connection for the failed call and a new one for the next.
    EXPECT_EQ(k.connectionsAccepted(), 2);
    EXPECT_EQ(k.requestCount(), 2u) << "nothing was retried";
  }
}

TEST(FaultInjection, ConnectionRefusedThenKernelComesUp) {
  // The port is free now, so the first call is refused; the kernel started later listens on the
  // same one, and the unchanged proxy reaches it.
  const std::uint16_t port = freePort();
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/soap/IZELSimpleKernel";
  rio->SetURL(url);
  auto sk = IZELSimpleKernel::Bind(rio);
  const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
  EXPECT_EQ(std::string(e.what()), zeltest::net::refusedText() + " - URL:" + url +
                                       " - SOAPAction:urn:UZELTypes-IZELSimpleKernel#GetKernelVersion");
  EXPECT_EQ(e.status(), 0);
  TestKernel k(port);
  k.reply(versionReply(12));
  EXPECT_EQ(sk->GetKernelVersion(), 12);
}

TEST(FaultInjection, UnresolvableHostIsANetworkFailure) {
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  rio->SetURL("http://no-such-host.invalid:3773/soap/IZELSimpleKernel");
  auto sk = IZELSimpleKernel::Bind(rio);
  shortTimeouts(*sk, 2000ms);
  const auto e = expectError<zel::TransportError>([&] { sk->GetKernelVersion(); });
  EXPECT_EQ(e.status(), 0);
  // Only the end of the message is fixed, as the resolver's own wording is left open. The URL and
  // the SOAPAction must still be there.
  EXPECT_TRUE(
      std::string(e.what()).ends_with(" - URL:http://no-such-host.invalid:3773/soap/IZELSimpleKernel - SOAPAction:"
                                      "urn:UZELTypes-IZELSimpleKernel#GetKernelVersion"))
      << e.what();
}

TEST(FaultInjection, InterimAnswersBeforeTheResponseAreSkipped) {
  TestKernel k;
  const std::string body = versionResponse(77);
  const std::string final =
      "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  // An interim answer ends at its blank line and has no body, so the real status line follows at
  // once. The next reply puts two of them, one with a header of its own, before the answer.
  k.reply(Reply::bytes("HTTP/1.1 100 Continue\r\n\r\n" + final));
  k.reply(Reply::bytes("HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n" + final));
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(sk->GetKernelVersion(), 77);
  EXPECT_EQ(sk->GetKernelVersion(), 77);
  // Both answers came over one connection, so the first was consumed to its last byte; leftovers
  // would have been read as the start of the second.
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

TEST(FaultInjection, ChunkedResponseIsRead) {
  TestKernel k;
  const std::string body = versionResponse(31);
  std::string raw = chunkedHead();
  // Cuts the body into pieces of seven bytes, the last one possibly shorter: 20 bytes would give
  // 7, 7 and 6. No piece is empty, which matters because a chunk of size zero ends the body.
  for (std::size_t i = 0; i < body.size(); i += 7) {
    const std::string piece = body.substr(i, 7);
    char size[16];
    // The size line has to be hexadecimal, hence %zx.
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    raw += size + piece + "\r\n";
  }
  raw += "0\r\n\r\n";
  k.reply(Reply::bytes(raw));
  k.reply(versionReply(32));
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(sk->GetKernelVersion(), 31);
  EXPECT_EQ(sk->GetKernelVersion(), 32);
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

TEST(FaultInjection, SlowDripCompletes) {
  // One byte per 100 ms: each pause is well inside the limit between two pieces of the body
  // although the whole answer takes far longer.
  TestKernel k;
  k.reply(versionReply(55).drip(100ms, 12, true));
  auto sk = bindTo<IZELSimpleKernel>(k);
  shortTimeouts(*sk, 350ms);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sk->GetKernelVersion(), 55);
  // The answer took at least 1000 ms under limits of 350 ms, which shows that no limit applies to
  // the total time of the body.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);

  // The head as a whole falls under the wait for the answer: dripped within it, it completes.
  k.reply(versionReply(56).drip(100ms, 12));
  // Changes only the wait for the answer and keeps the other short limits. With 350 ms, a head
  // dripped over a longer time would fail.
  zel::Timeouts t = sk->Rio().connection().timeouts();
  t.firstByte = 3000ms;
  sk->Rio().connection().setTimeouts(t);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(sk->GetKernelVersion(), 56);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

TEST(FaultInjection, EmptyBodyIsAParseErrorOnAKeptConnection) {
  TestKernel k;
  // The HTTP exchange is complete, only its content is unusable. The error is therefore a
  // ResponseError and not a TransportError.
  k.reply(Reply::http(200, "OK", ""));
  k.reply(versionReply(3));
  auto sk = bindTo<IZELSimpleKernel>(k);
  const auto e = expectError<zel::ResponseError>([&] { sk->GetKernelVersion(); });
  EXPECT_TRUE(std::string(e.what()).starts_with("The response is not XML")) << e.what();
  EXPECT_EQ(sk->GetKernelVersion(), 3);
  EXPECT_EQ(k.connectionsAccepted(), 1) << "a reading error keeps the connection";
}

TEST(FaultInjection, DelayWithinTheTimeoutsIsWaitedFor) {
  TestKernel k;
  k.reply(versionReply(9).after(150ms));
  auto sk = bindTo<IZELSimpleKernel>(k);
  shortTimeouts(*sk, 600ms);
  EXPECT_EQ(sk->GetKernelVersion(), 9);
}

TEST(FaultInjection, ResponseWithinTheBodyLimitIsReadWhole) {
  TestKernel k;
  // 3 MiB is above the 1 MiB that one network case sets for its own connection, but within the
  // limit a connection has without such a setting.
  const std::string big(3 << 20, 'q');
  k.reply(Reply::soap(soapResponse("GetKernelDirResponse", "<return>" + big + "</return>")));
  auto sk = bindTo<IZELSimpleKernel>(k);
  EXPECT_EQ(sk->GetKernelDir(), big);
}

}  // namespace
}  // namespace zeltest
