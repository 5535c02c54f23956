// zelcall's English account of a failed exchange, and its trace of what travelled.
#include "tools/zelcall/TraceWriter.h"
#include "tools/zelcall/TransportSentence.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Cause = zel::TransportError::Cause;

// Each row builds an error from a cause and a status and expects the whole sentence, so a change
// of wording must be made here too. The hint in parentheses depends on the status: 404, 401 and
// 407 have one, while 418 stands for a status without one and ends after the number.
TEST(TransportSentence, OnePerCauseAndStatus) {
  const struct {
    Cause cause;
    int status;
    const char* host;
    const char* sentence;
  } cases[] = {
      {Cause::Refused, 0, "127.0.0.1", "the kernel refused the connection (is it running on 127.0.0.1:3773?)"},
      {Cause::Refused, 0, "::1", "the kernel refused the connection (is it running on [::1]:3773?)"},
      {Cause::NameNotFound, 0, "kernel.lan", "the kernel's host name was not found"},
      {Cause::TimedOut, 0, "127.0.0.1", "the kernel did not answer in time"},
      {Cause::Lost, 0, "127.0.0.1", "the connection to the kernel was lost before its answer came"},
      {Cause::ContentType, 200, "127.0.0.1", "the answer is not SOAP (its content type is not text/xml)"},
      {Cause::HttpStatus, 404, "127.0.0.1",
       "the server answered with HTTP status 404 (no such service at this address)"},
      {Cause::HttpStatus, 401, "127.0.0.1",
       "the server answered with HTTP status 401 (the credentials were not accepted)"},
      {Cause::HttpStatus, 407, "127.0.0.1",
       "the server answered with HTTP status 407 (the proxy server did not accept the credentials)"},
      {Cause::HttpStatus, 418, "127.0.0.1", "the server answered with HTTP status 418"},
      {Cause::Other, 0, "127.0.0.1", "the connection to the kernel at 127.0.0.1:3773 failed"},
  };
  for (const auto& c : cases) {
    // The error's own text is the same in each row and appears in no expected sentence, which
    // shows that the sentence comes from the cause, the status and the address.
    const zel::TransportError e("the exchange's own text", c.status, c.cause);
    EXPECT_EQ(zel::zelcall::transportSentence(e, c.host, 3773), c.sentence);
  }
  // The argument decides whether the advice to give --user is added: false brings "--user NAME"
  // into the sentence, true leaves it out. The rest of the wording is left free.
  EXPECT_NE(zel::zelcall::cancelledSentence(false).find("--user NAME"), std::string::npos);
  EXPECT_EQ(zel::zelcall::cancelledSentence(true).find("--user"), std::string::npos);
}

// A connection that went to a proxy server: what concerns the connection is the proxy's, what
// concerns an answer reads as without one.
TEST(TransportSentence, NamesTheProxyTheConnectionWentTo) {
  const struct {
    Cause cause;
    int status;
    // Host and port already joined, with an IPv6 host in brackets; the sentence takes this text
    // over as it stands.
    const char* proxy;
    const char* sentence;
  } cases[] = {
      {Cause::Refused, 0, "10.0.0.1:3128", "the proxy 10.0.0.1:3128 refused the connection"},
      {Cause::Refused, 0, "[fd00::1]:3128", "the proxy [fd00::1]:3128 refused the connection"},
      {Cause::NameNotFound, 0, "proxy.lan:8080", "the proxy's host name was not found (proxy.lan:8080)"},
      {Cause::TimedOut, 0, "10.0.0.1:3128", "the kernel did not answer in time through the proxy 10.0.0.1:3128"},
      {Cause::Lost, 0, "10.0.0.1:3128",
       "the connection to the kernel through the proxy 10.0.0.1:3128 was lost before its answer came"},
      {Cause::Other, 0, "10.0.0.1:3128", "the connection to the proxy 10.0.0.1:3128 failed"},
      {Cause::HttpStatus, 502, "10.0.0.1:3128",
       "the server answered with HTTP status 502 (the proxy server could not reach the kernel)"},
      {Cause::ContentType, 200, "10.0.0.1:3128", "the answer is not SOAP (its content type is not text/xml)"},
  };
  for (const auto& c : cases) {
    const zel::TransportError e("the exchange's own text", c.status, c.cause);
    // The kernel's address is passed as well, but kernel.lan is in no expected sentence: with a
    // proxy, a refused connection must not be blamed on the kernel's host.
    EXPECT_EQ(zel::zelcall::transportSentence(e, "kernel.lan", 3773, c.proxy), c.sentence);
  }
  // The brackets keep the colons of an IPv6 address apart from the one before the port: fd00::1
  // with 8080 gives [fd00::1]:8080, while an IPv4 address stays bare.
  EXPECT_EQ(zel::zelcall::proxyAddress({"10.0.0.1", 3128, ""}), "10.0.0.1:3128");
  EXPECT_EQ(zel::zelcall::proxyAddress({"fd00::1", 8080, ""}), "[fd00::1]:8080");
}

TEST(TraceWriter, MarksHeadLinesAndKeepsBodiesAsTheyCame) {
  using E = zel::TraceEvent;
  std::ostringstream out;
  zel::zelcall::TraceWriter trace(out);
  trace.write(E::RequestHead, "POST /soap/X HTTP/1.1\r\nAuthorization: ***\r\n\r\n");
  // The head that follows must still begin on a line of its own, so the writer has to supply the
  // missing line end: "<a/>" comes out as "<a/>\n" before "< HTTP/1.1 200 OK".
  trace.write(E::RequestBody, "<a/>");                // no line end of its own
  trace.write(E::ResponseHead, "HTTP/1.1 200 OK\r");  // a head in pieces, split inside a line end
  trace.write(E::ResponseHead, "\nContent-Type: te");
  // Completes the line begun by the piece before, which gets one mark and not two: "<
  // Content-Type: text/xml". The empty line that ends the head becomes a bare "<" with no space
  // after it.
  trace.write(E::ResponseHead, "xt/xml\r\n\r\n");
  trace.write(E::ResponseBody, "<b>");
  trace.write(E::ResponseBody, "</b>\n");
  trace.finish();
  EXPECT_EQ(out.str(),
            "> POST /soap/X HTTP/1.1\n> Authorization: ***\n>\n<a/>\n"
            "< HTTP/1.1 200 OK\n< Content-Type: text/xml\n<\n<b></b>\n");
}

// zelcall's standard error is made when the first trace is written: a run without --trace,
// which finishes its trace all the same, makes none.
std::ostringstream openedTraceStream;
// Shared by the whole process, like the stream above. The test below expects it to start at 0, so
// another test that opens this stream would upset its counts.
int traceStreamsOpened = 0;
std::ostream& openTraceStream() {
  ++traceStreamsOpened;
  return openedTraceStream;
}

TEST(TraceWriter, OpensItsStreamAtTheFirstTrace) {
  zel::zelcall::TraceWriter trace(&openTraceStream);
  trace.finish();
  EXPECT_EQ(traceStreamsOpened, 0);
  trace.write(zel::TraceEvent::RequestHead, "POST /soap/X HTTP/1.1\r\n");
  trace.write(zel::TraceEvent::RequestBody, "<a/>");
  trace.finish();
  // A second finish must change nothing: the first one has already ended the line after "<a/>",
  // and the expected text has a single line end there.
  trace.finish();
  EXPECT_EQ(traceStreamsOpened, 1);
  EXPECT_EQ(openedTraceStream.str(), "> POST /soap/X HTTP/1.1\n<a/>\n");
}

}  // namespace
