// A scripted HTTP server inside the test process, standing in for the kernel.
//
// It listens on a free loopback port (its own thread, one more thread per accepted
// connection), records every request exactly as it arrived, and answers what the test
// scripted. Nothing is answered that a test did not ask for: a request with no scripted
// reply gets "500 No reply scripted" so that a missing script shows up as a failure.
//
//   zeltest::TestKernel k;
//   k.reply(zeltest::Reply::soap(zeltest::soapResponse("GetKernelVersionResponse",
//                                                      "<return>3</return>")));
//   zel::Port = k.port();                          // or k.url("IZELSimpleKernel")
//   ... make a call ...
//   EXPECT_EQ(k.requests()[0].header("SOAPAction"), "\"urn:...#GetKernelVersion\"");
//   EXPECT_EQ(k.connectionsAccepted(), 1);
//
// Replies are taken from a queue in order (reply() appends); when the queue is empty the
// fallback (setFallback) answers, which may look at the request. Replies can also break the
// exchange on purpose: close or reset the connection at a chosen point, send raw bytes
// (malformed HTTP, chunked encoding, 1xx before the answer), drip bytes slowly, delay,
// stay silent, or stream a body of any declared size without holding it in memory.
//
// Thread safety: every public member may be called from the test thread while the server
// runs. The destructor stops the server and joins its threads; a silent or delayed reply
// is cut short by it.
#pragma once

#include "TestSocket.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zeltest {

// One request as the server received it.
struct Request {
  std::string method;                                        // "POST"
  std::string target;                                        // "/soap/IZELSimpleKernel"
  std::string version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, as written
  std::string head;                                          // the request line and header lines, bytes as received
  std::string body;                                          // the body, bytes as received (Content-Length framing)
  int connection = 0;         // 1 for the first accepted TCP connection, 2 for the second, ...
  int indexOnConnection = 0;  // 0 for the first request on its connection

  // The value of the first header of that name (compared without case), "" when absent.
  [[nodiscard]] std::string header(std::string_view name) const;
  // How many header lines of that name the request has.
  [[nodiscard]] std::size_t headerCount(std::string_view name) const;
};

// Where a reply breaks off.
enum class Cut {
  None,           // the whole reply is sent; the connection stays open unless closeAfter
  BeforeAnyByte,  // after reading the request, nothing is sent
  AfterHeaders,   // the status line and headers are sent, no body
  MidBody,        // the headers and the first half of the body are sent
};

// One scripted answer. Build with the factories, refine with the chained setters.
struct Reply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added unless present
  std::string body;
  std::optional<std::string> raw;  // sent verbatim instead of status, headers and body

  std::chrono::milliseconds delay{0};  // before the first byte of the answer
  Cut cut = Cut::None;
  bool reset = false;       // at the cut (or after the reply): abort with RST (SO_LINGER 0)
  bool closeAfter = false;  // close the connection after the whole reply
  bool silent = false;      // read the request, then answer nothing until the peer or the server goes
  bool skipRead = false;    // act at once on accept, without reading a request (not recorded)

  std::size_t writeBytes = 0;          // send in writes of at most this many bytes (0: as few as possible)
  std::size_t pauseAt = 0;             // after this many bytes of the reply (0: none), ...
  std::chrono::milliseconds pause{0};  // ... wait this long before the rest

  std::chrono::milliseconds dripInterval{0};  // send one byte at a time with this pause ...
  std::size_t dripBytes = 0;                  // ... for this many bytes (0: all), the rest at once,
  bool dripInBody = false;                    // starting with the body (the head goes at once)

  // A body produced while it is sent: declared with this length (or chunked when
  // streamChunked), filled with 'x', sent until done or until the peer stops reading.
  std::uint64_t streamBytes = 0;
  bool streamChunked = false;
  // Extra header bytes: one "X-Filler-n: xxx..." line per 1000 bytes, to this total.
  std::size_t headerFillerBytes = 0;

  // 200 with Content-Type "text/xml; charset=utf-8" and the body.
  static Reply soap(std::string body, int status = 200);
  // HTTP 500 with a SOAP Fault envelope.
  static Reply fault(std::string_view faultCode, std::string_view faultString, std::string_view faultActor = {},
                     std::string_view detailXml = {});
  // Any status with a reason, a body and Content-Type "text/xml".
  static Reply http(int status, std::string reason, std::string body = {});
  // Bytes sent as they are (no framing added).
  static Reply bytes(std::string raw);
  // A peer that reads the request and never answers.
  static Reply never();

  Reply& header(std::string name, std::string value);
  Reply& contentType(std::string value);  // replaces the Content-Type header
  Reply& after(std::chrono::milliseconds d);
  Reply& cutAt(Cut c, bool withReset = false);
  Reply& closing();  // "Connection: close" and a close after the reply
  Reply& drip(std::chrono::milliseconds interval, std::size_t count = 0, bool inBody = false);
  Reply& inWritesOf(std::size_t bytes);
  Reply& pausingAfter(std::size_t bytes, std::chrono::milliseconds pauseFor);
};

// Where the test kernel listens.
enum class Loopback { V4, V6 };

// "<SOAP-ENV:Envelope ...><SOAP-ENV:Body><NS1:{element} xmlns:NS1="{ns}">{inner}</NS1:...>"
// with the usual prefixes declared; extraBody follows the response element in the Body.
std::string soapResponse(std::string_view element, std::string_view inner,
                         std::string_view nameSpace = "urn:UZELTypes-IZELSimpleKernel", std::string_view extraBody = {},
                         std::string_view headerXml = {});

class TestKernel {
 public:
  TestKernel();
  // Listens on this loopback port (for a peer that comes up where a call was refused).
  explicit TestKernel(std::uint16_t port);
  // Listens on the IPv6 loopback ::1 (throws std::system_error where the machine has none).
  explicit TestKernel(Loopback where, std::uint16_t port = 0);
  ~TestKernel();
  TestKernel(const TestKernel&) = delete;
  TestKernel& operator=(const TestKernel&) = delete;

  [[nodiscard]] std::uint16_t port() const noexcept { return port_; }
  // "http://127.0.0.1:<port>/soap/<service>" ("http://[::1]:<port>/..." on the IPv6 loopback)
  [[nodiscard]] std::string url(std::string_view service) const;

  // Appends replies to the queue, used in order.
  TestKernel& reply(Reply r);
  TestKernel& reply(std::vector<Reply> rs);
  // Answers every request that finds the queue empty.
  void setFallback(std::function<Reply(const Request&)> fallback);
  void setFallback(Reply r);

  // A copy of what has been received so far, in arrival order.
  [[nodiscard]] std::vector<Request> requests() const;
  [[nodiscard]] std::size_t requestCount() const;
  [[nodiscard]] int connectionsAccepted() const;
  // Connections whose peer has closed (or that the server closed), so far.
  [[nodiscard]] int connectionsClosed() const;
  // Waits until at least n requests arrived; false after the time limit.
  bool waitForRequests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  bool waitForClosed(int n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // Forgets recorded requests (the counters stay).
  void clearRequests();

 private:
  struct Connection;
  void acceptLoop();
  void serve(std::shared_ptr<Connection> c);
  Reply nextReply(const Request& r);
  bool sleepFor(std::chrono::milliseconds d);  // false when the server stops meanwhile

  Loopback where_ = Loopback::V4;
  net::Listener listener_;
  std::uint16_t port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<Reply> queue_;
  std::function<Reply(const Request&)> fallback_;
  std::vector<Request> requests_;
  int accepted_ = 0;
  int closed_ = 0;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptThread_;
};

}  // namespace zeltest
