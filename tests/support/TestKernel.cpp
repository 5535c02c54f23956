/*
 * Runs a small HTTP server on loopback that gives scripted replies and records what it was asked,
 * including replies that are late, cut short or sent in pieces. The accept thread starts one
 * thread per connection. There serve() reads a request, takes the next reply from the queue or the
 * fallback, records the request and sends. The queue is shared by all connections, so replies go
 * out in the order requests ask for them. mutex_ guards the queue, records, counters and
 * stopping_; changed_ wakes waiting tests and sleeping connection threads.
 */
#include "TestKernel.h"

#include "TestSocket.h"

#include "client/base/AsciiCase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace zeltest {
namespace {

// Strips the spaces and tabs allowed around a header value: "\t 12 " becomes "12".
std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Quotes are left alone, so the result fits element content but not attribute values.
void xmlEscape(std::string& out, std::string_view s) {
  for (const char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

// Leaves the Envelope element open; whoever starts with it must append the closing tag. Its
// prefixes can be used in any XML inserted later.
constexpr std::string_view kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">";

}  // namespace

// The first match wins. A missing header and an empty one both give an empty string; headerCount()
// tells them apart and also reveals duplicates.
std::string Request::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (zel::equalsIgnoreCase(n, name)) return v;
  return {};
}

std::size_t Request::headerCount(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(),
                                                [&](const auto& h) { return zel::equalsIgnoreCase(h.first, name); }));
}

Reply Reply::soap(std::string body, int status) {
  Reply r;
  r.status = status;
  r.reason = status == 500 ? "Internal Server Error" : "OK";
  r.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
  r.body = std::move(body);
  return r;
}

// The code, text and actor are escaped, while detailXml goes in as markup and must be well-formed.
// The status is 500, as SOAP 1.1 over HTTP requires for a fault.
Reply Reply::fault(std::string_view faultCode, std::string_view faultString, std::string_view faultActor,
                   std::string_view detailXml) {
  std::string b(kEnvelopeOpen);
  b += "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>";
  xmlEscape(b, faultCode);
  b += "</faultcode><faultstring>";
  xmlEscape(b, faultString);
  b += "</faultstring>";
  if (!faultActor.empty()) {
    b += "<faultactor>";
    xmlEscape(b, faultActor);
    b += "</faultactor>";
  }
  if (!detailXml.empty()) {
    b += "<detail>";
    b += detailXml;
    b += "</detail>";
  }
  b += "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return soap(std::move(b), 500);
}

Reply Reply::http(int status, std::string reason, std::string body) {
  Reply r;
  r.status = status;
  r.reason = std::move(reason);
  r.headers.emplace_back("Content-Type", "text/xml");
  r.body = std::move(body);
  return r;
}

// The bytes take the place of status line, headers and body, so nothing is added to them, not even
// a length. Delays, pauses and dripping still apply.
Reply Reply::bytes(std::string raw) {
  Reply r;
  r.raw = std::move(raw);
  return r;
}

Reply Reply::never() {
  Reply r;
  r.silent = true;
  return r;
}

// Appends without replacing, so a repeated name is sent twice. Use contentType() to change the
// type the factories put in.
Reply& Reply::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Reply& Reply::contentType(std::string value) {
  std::erase_if(headers, [](const auto& h) { return zel::equalsIgnoreCase(h.first, "Content-Type"); });
  headers.emplace_back("Content-Type", std::move(value));
  return *this;
}

Reply& Reply::after(std::chrono::milliseconds d) {
  delay = d;
  return *this;
}

Reply& Reply::cutAt(Cut c, bool withReset) {
  cut = c;
  reset = withReset;
  return *this;
}

// Both parts are needed: the header tells the client, and the flag makes serve() end the
// connection after the reply.
Reply& Reply::closing() {
  headers.emplace_back("Connection", "close");
  closeAfter = true;
  return *this;
}

Reply& Reply::inWritesOf(std::size_t bytes) {
  writeBytes = bytes;
  return *this;
}

// A position of 0 means no pause. One beyond the end sends the whole reply and pauses after it.
Reply& Reply::pausingAfter(std::size_t bytes, std::chrono::milliseconds pauseFor) {
  pauseAt = bytes;
  pause = pauseFor;
  return *this;
}

// Sends single bytes, each followed by the interval. A count of 0 drips everything that is left;
// otherwise the rest follows at full speed. With inBody the head goes out first in one piece.
Reply& Reply::drip(std::chrono::milliseconds interval, std::size_t count, bool inBody) {
  dripInterval = interval;
  dripBytes = count;
  dripInBody = inBody;
  return *this;
}

// The inner, extra and header arguments are inserted as markup, unescaped. For example, element
// "R" with inner "<a/>" and namespace "urn:x" gives <NS1:R xmlns:NS1="urn:x"><a/></NS1:R>. NS2 is
// declared on the Body, so both inner and extraBody can use it.
std::string soapResponse(std::string_view element, std::string_view inner, std::string_view nameSpace,
                         std::string_view extraBody, std::string_view headerXml) {
  std::string b(kEnvelopeOpen);
  if (!headerXml.empty()) {
    b += "<SOAP-ENV:Header>";
    b += headerXml;
    b += "</SOAP-ENV:Header>";
  }
  b += "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
       "xmlns:NS2=\"urn:UZELTypes\"><NS1:";
  b += element;
  b += " xmlns:NS1=\"";
  b += nameSpace;
  b += "\">";
  b += inner;
  b += "</NS1:";
  b += element;
  b += ">";
  b += extraBody;
  b += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return b;
}

struct TestKernel::Connection {
  net::Handle fd = net::kNone;
  int id = 0;
  std::mutex mutex;  // guards fd against the shutdown from the stopping thread
};

TestKernel::TestKernel() : TestKernel(Loopback::V4, 0) {}

TestKernel::TestKernel(std::uint16_t port) : TestKernel(Loopback::V4, port) {}

TestKernel::TestKernel(Loopback where, std::uint16_t port)
    : where_(where), listener_(net::listenOnLoopback(where == Loopback::V6, port)), port_(listener_.port) {
  // The fallback is in place before the accept thread starts, as a client may connect at once.
  fallback_ = [](const Request&) { return Reply::http(500, "No reply scripted"); };
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

// The order matters. stopping_ is set first, so a connection accepted from now on is closed at
// once. The shutdowns end blocked reads and the notification ends sleeps. The accept thread is
// joined before the connection threads, and the listener is closed once nothing uses it.
TestKernel::~TestKernel() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& c : connections_) {
      // Taken inside mutex_. serve() never holds both locks together, so the two cannot deadlock.
      std::lock_guard cl(c->mutex);
      if (c->fd != net::kNone) net::shutdown(c->fd);
    }
  }
  changed_.notify_all();
  net::poke(port_, where_ == Loopback::V6);  // the accept thread sees that it is to stop
  acceptThread_.join();
  // Connection threads are only added by the accept thread, which has ended.
  for (auto& t : threads_) t.join();
  net::close(listener_.handle);
}

std::string TestKernel::url(std::string_view service) const {
  const char* host = where_ == Loopback::V6 ? "[::1]" : "127.0.0.1";
  return "http://" + std::string(host) + ":" + std::to_string(port_) + "/soap/" + std::string(service);
}

TestKernel& TestKernel::reply(Reply r) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(r));
  return *this;
}

// One lock covers the whole batch, so replies added by another thread cannot land in the middle of
// it.
TestKernel& TestKernel::reply(std::vector<Reply> rs) {
  std::lock_guard lock(mutex_);
  for (auto& r : rs) queue_.push_back(std::move(r));
  return *this;
}

void TestKernel::setFallback(std::function<Reply(const Request&)> fallback) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(fallback);
}

void TestKernel::setFallback(Reply r) {
  setFallback([r = std::move(r)](const Request&) { return r; });
}

std::vector<Request> TestKernel::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t TestKernel::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

int TestKernel::connectionsAccepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

int TestKernel::connectionsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// Counts the requests recorded since the last clearRequests(). Success does not mean that the
// reply has been sent, because recording comes first.
bool TestKernel::waitForRequests(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return requests_.size() >= n; });
}

bool TestKernel::waitForClosed(int n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return closed_ >= n; });
}

void TestKernel::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// Sleeps for the full time and returns true, or returns false as soon as the server stops. Other
// notifications on changed_ do not shorten it, since the predicate is tested again.
bool TestKernel::sleepFor(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, d, [&] { return stopping_; });
}

Reply TestKernel::nextReply(const Request& r) {
  std::function<Reply(const Request&)> fallback;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      Reply next = std::move(queue_.front());
      queue_.pop_front();
      return next;
    }
    // The fallback is copied and then called without the lock, so it may call methods such as
    // reply() or requests(). It can run on several connection threads at once, and the request it
    // is answering is not yet recorded.
    fallback = fallback_;
  }
  return fallback(r);
}

void TestKernel::acceptLoop() {
  for (;;) {
    const net::Handle fd = net::accept(listener_.handle);
    if (fd == net::kNone) return;
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    {
      std::lock_guard lock(mutex_);
      // Tested under the same lock that the destructor sets it with. A connection is therefore
      // either in connections_ in time for the shutdown or closed here.
      if (stopping_) {
        net::close(fd);
        return;
      }
      c->id = ++accepted_;
      connections_.push_back(c);
    }
    changed_.notify_all();
    // No lock is needed: only this thread touches threads_ until the destructor has joined it.
    threads_.emplace_back([this, c] { serve(c); });
  }
}

void TestKernel::serve(std::shared_ptr<Connection> c) {
  const net::Handle fd = c->fd;
  std::string in;
  bool resetOnClose = false;

  // Reads more bytes; false when the peer closed, the connection broke or the server stops.
  auto readMore = [&] {
    char buf[65536];
    const long n = net::receive(fd, buf, sizeof buf);
    if (n <= 0) return false;
    in.append(buf, static_cast<std::size_t>(n));
    return true;
  };
  std::size_t writeLimit = 0;  // the current reply's largest write, 0 for none
  // Repeats until everything is sent, since one send may take only part. With a limit of 10, 25
  // bytes go out in writes of at most 10, 10 and 5.
  auto sendAll = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t size = writeLimit == 0 ? bytes.size() : std::min(writeLimit, bytes.size());
      const long n = net::send(fd, bytes.data(), size);
      if (n < 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };

  for (int index = 0;; ++index) {
    Request req;
    Reply reply;
    bool recorded = false;
    {
      // A reply that acts on accept, before any request, is scripted first in the queue.
      std::lock_guard lock(mutex_);
      // Only the first round looks for such a reply, and only at the front of the queue. Test and
      // removal share one lock, so two connections cannot take the same one.
      if (index == 0 && !queue_.empty() && queue_.front().skipRead) {
        reply = std::move(queue_.front());
        queue_.pop_front();
        recorded = true;  // nothing to record
      }
    }
    if (!recorded) {
      // Bytes left over from the previous round are searched first, so requests sent back to back
      // are served without another read.
      std::size_t headEnd;
      while ((headEnd = in.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) goto done;
      req.head = in.substr(0, headEnd + 4);
      std::string_view head(req.head);
      const auto lineEnd = head.find("\r\n");
      const std::string_view line = head.substr(0, lineEnd);
      const auto sp1 = line.find(' ');
      // The target lies between the first and the last space of the line: "POST /soap/A HTTP/1.1"
      // gives "/soap/A".
      const auto sp2 = line.rfind(' ');
      req.method = std::string(line.substr(0, sp1));
      req.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
      req.version = std::string(line.substr(sp2 + 1));
      std::size_t contentLength = 0;
      // headEnd is where the last header's line ends, so p passes it after that header. A request
      // without headers skips the loop.
      for (std::size_t p = lineEnd + 2; p < headEnd;) {
        const auto e = head.find("\r\n", p);
        const std::string_view h = head.substr(p, e - p);
        const auto colon = h.find(':');
        req.headers.emplace_back(std::string(h.substr(0, colon)), trim(h.substr(colon + 1)));
        if (zel::equalsIgnoreCase(req.headers.back().first, "Content-Length"))
          contentLength = std::stoull(req.headers.back().second);
        p = e + 2;
      }
      in.erase(0, headEnd + 4);
      while (in.size() < contentLength)
        if (!readMore()) goto done;
      req.body = in.substr(0, contentLength);
      // Only this request's body is removed; what follows it belongs to the next one.
      in.erase(0, contentLength);
      req.connection = c->id;
      req.indexOnConnection = index;
      reply = nextReply(req);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(req);
      }
      changed_.notify_all();
    }

    writeLimit = reply.writeBytes;
    // The request is already recorded, so a test can see it while its reply is still held back.
    if (reply.delay.count() > 0 && !sleepFor(reply.delay)) goto done;
    if (reply.silent) {
      // Wait until the peer goes away or the server stops; whatever arrives is dropped.
      while (readMore()) in.clear();
      goto done;
    }

    std::string head, body;
    if (reply.raw) {
      head = *reply.raw;
    } else {
      head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
      bool hasLength = false;
      for (const auto& [n, v] : reply.headers) {
        head += n + ": " + v + "\r\n";
        hasLength =
            hasLength || zel::equalsIgnoreCase(n, "Content-Length") || zel::equalsIgnoreCase(n, "Transfer-Encoding");
      }
      // For a streamed body the framing is chosen here, whatever the headers say. Otherwise a
      // length is added only if the reply has no framing header, which lets a test declare a wrong
      // one.
      if (reply.streamBytes > 0) {
        head += reply.streamChunked ? "Transfer-Encoding: chunked\r\n"
                                    : "Content-Length: " + std::to_string(reply.streamBytes) + "\r\n";
      } else if (!hasLength) {
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      }
      // Each line counts in full, so the filler reaches at least the size asked for: 1000 bytes
      // need two lines of 994.
      for (std::size_t n = 0, i = 0; n < reply.headerFillerBytes; ++i) {
        std::string filler = "X-Filler-" + std::to_string(i) + ": " + std::string(980, 'f') + "\r\n";
        n += filler.size();
        head += filler;
      }
      head += "\r\n";
      body = std::move(reply.body);
    }

    std::string out;
    switch (reply.cut) {
      case Cut::BeforeAnyByte:
        break;
      case Cut::AfterHeaders:
        out = head;
        break;
      case Cut::MidBody:
        // The head still announces the full length, so the client sees the body break off: 2 of 5
        // bytes arrive.
        out = head + body.substr(0, body.size() / 2);
        break;
      case Cut::None:
        out.reserve(head.size() + body.size());
        out += head;
        out += body;
        std::string().swap(body);  // large bodies are held once, not twice
        break;
    }
    std::string_view pending(out);
    if (reply.pauseAt > 0) {
      const std::size_t first = std::min(reply.pauseAt, pending.size());
      if (!sendAll(pending.substr(0, first)) || !sleepFor(reply.pause)) goto done;
      pending.remove_prefix(first);
    }
    if (reply.dripInterval.count() > 0) {
      if (reply.dripInBody) {
        const std::size_t headBytes = std::min(head.size(), pending.size());
        if (!sendAll(pending.substr(0, headBytes))) goto done;
        pending.remove_prefix(headBytes);
      }
      const std::size_t count = reply.dripBytes == 0 ? pending.size() : std::min(reply.dripBytes, pending.size());
      for (std::size_t i = 0; i < count; ++i) {
        if (!sendAll(pending.substr(0, 1))) goto done;
        pending.remove_prefix(1);
        if (!sleepFor(reply.dripInterval)) goto done;
      }
    }
    if (!sendAll(pending)) goto done;

    if (reply.cut == Cut::None && reply.streamBytes > 0) {
      // The body is made as it goes: memory stays small whatever length is declared.
      const std::string piece(64 * 1024, 'x');
      std::uint64_t left = reply.streamBytes;
      bool ok = true;
      while (ok && left > 0) {
        // 150000 bytes go out as 65536, 65536 and 18928; chunked, their size lines are 10000,
        // 10000 and 49f0 in hexadecimal.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        if (reply.streamChunked) {
          char size[32];
          std::snprintf(size, sizeof size, "%zx\r\n", n);
          ok = sendAll(size) && sendAll(std::string_view(piece).substr(0, n)) && sendAll("\r\n");
        } else {
          ok = sendAll(std::string_view(piece).substr(0, n));
        }
        left -= n;
      }
      if (!ok) goto done;
      // The chunk of size zero ends the body; without it the client would keep waiting for more.
      if (reply.streamChunked && !sendAll("0\r\n\r\n")) goto done;
    }

    // In other cases the connection stays open for the next request. Only an ending chosen by the
    // reply can be a reset; the earlier exits close normally.
    if (reply.cut != Cut::None || reply.closeAfter || reply.skipRead) {
      resetOnClose = reply.reset;
      goto done;
    }
  }

done : {
  // Closing and clearing the handle are one step under the lock. Otherwise the destructor could
  // shut down a handle number that the system had already given to something else.
  std::lock_guard cl(c->mutex);
  net::close(fd, resetOnClose);
  c->fd = net::kNone;
}
  {
    std::lock_guard lock(mutex_);
    // Counted after the close, so waitForClosed() returns only when the sockets are really closed.
    ++closed_;
  }
  changed_.notify_all();
}

}  // namespace zeltest
