#include "HttpConnection.h"

#include "ProxySettings.h"
#include "ResponseParser.h"
#include "client/auth/CredentialStore.h"
#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"
#include "client/base/HostPort.h"
#include "client/sys/Socket.h"
#include "zel/Version.h"

#include <boost/beast/http/error.hpp>

#include <array>
#include <memory>
#include <optional>
#include <cstring>

namespace zel {

namespace http = boost::beast::http;

namespace {

constexpr std::size_t kWritePiece = 32768;
constexpr std::size_t kMinRead = 64 * 1024;     // every read offers at least this much room
constexpr std::size_t kBodyRead = 1024 * 1024;  // room for one read straight into a body
constexpr std::string_view kTimedOut = "The socket was closed due to a timeout";
// Keep-alive probes for long waits: a dead host is found after about a minute.
constexpr int kProbeIdleSeconds = 30, kProbeIntervalSeconds = 10, kProbeCount = 3;
// A bound on authentication rounds within one call, whatever the store answers.
constexpr int kMaxAuthRounds = 2 * CredentialStore::kMaxAsked + 2;

// "30 s", "0.4 s": a time-out as its message gives it.
std::string seconds(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

TransportError::Cause causeOf(SocketError::Reason reason) {
  switch (reason) {
    case SocketError::Reason::TimedOut:
      return TransportError::Cause::TimedOut;
    case SocketError::Reason::Lost:
      return TransportError::Cause::Lost;
    case SocketError::Reason::NameNotFound:
      return TransportError::Cause::NameNotFound;
    case SocketError::Reason::Refused:
      return TransportError::Cause::Refused;
    case SocketError::Reason::Other:
      break;
  }
  return TransportError::Cause::Other;
}

// A failure of the network layer, before it is dressed as the call's transport error.
struct NetworkFailure {
  std::string text;
  TransportError::Cause cause = TransportError::Cause::Other;
};

NetworkFailure failureOf(const SocketError& e) {
  return {e.reason() == SocketError::Reason::TimedOut ? std::string(kTimedOut) : e.what(), causeOf(e.reason())};
}

// The realm of a Basic challenge, for the prompt.
std::string realmOf(std::string_view challenge) {
  const auto p = asciiLowered(challenge).find("realm=");
  if (p == std::string::npos) return {};
  std::string_view r = challenge.substr(p + 6);
  if (!r.empty() && r.front() == '"') {
    r.remove_prefix(1);
    r = r.substr(0, r.find('"'));
  } else {
    r = r.substr(0, r.find_first_of(", "));
  }
  return std::string(r);
}

// The Host header names the endpoint; an IPv6 address goes in brackets, without its zone,
// which means something only on this machine.
std::string hostHeaderOf(const Endpoint& endpoint) {
  const std::string& h = endpoint.host;
  std::string out = h.find(':') != std::string::npos ? "[" + h.substr(0, h.find('%')) + "]" : h;
  if (endpoint.port != 80) out += ":" + std::to_string(endpoint.port);
  return out;
}

}  // namespace

struct HttpConnection::Impl {
  Socket socket;
  bool probing = false;  // keep-alive probes are on for this connection
  // What was read and not yet parsed: in[begin, end). Not zero-filled: a page is touched only
  // when a read fills it.
  std::unique_ptr<char[]> in;
  std::size_t capacity = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool proxyChecked = false;
  std::optional<ProxyServer> proxy;
  // What this connection sends: the credentials kept for the process, or from the proxy's URL.
  std::string authorization;
  std::string proxyAuthorization;

  // The credentials in them are gone with the connection's state.
  ~Impl() {
    wipe(authorization);
    wipe(proxyAuthorization);
  }

  // Room for the next read: at least kMinRead bytes after what is pending.
  std::span<char> room() {
    if (begin == end) begin = end = 0;
    if (capacity - end < kMinRead) {
      if (begin > 0) {
        std::memmove(in.get(), in.get() + begin, end - begin);
        end -= begin;
        begin = 0;
      }
      if (capacity - end < kMinRead) {
        const std::size_t grown = end + kMinRead;
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (end > 0) std::memcpy(bigger.get(), in.get(), end);
        in = std::move(bigger);
        capacity = grown;
      }
    }
    return {in.get() + end, capacity - end};
  }
  [[nodiscard]] std::string_view pending() const { return {in.get() + begin, end - begin}; }
};

// One POST, step by step: where to connect (the proxy settings), the request head, sending,
// reading the answer, and the authentication round that may send it again. A request that
// went out, even in part, is never sent a second time: the kernel may have acted on it.
class HttpConnection::Exchange {
 public:
  Exchange(HttpConnection& connection, std::string_view soapAction, std::string_view body, bool waitsForWork,
           const BodySink& sink)
      : c_(connection),
        im_(*connection.impl_),
        soapAction_(soapAction),
        body_(body),
        firstByteLimit_(waitsForWork ? connection.timeouts_.firstByteWaiting : connection.timeouts_.firstByte),
        totalLimit_(waitsForWork ? connection.timeouts_.totalWaiting : connection.timeouts_.total),
        sink_(sink) {
    if (c_.trace_) tracePiece_ = [this](std::string_view piece) { c_.trace_(TraceEvent::ResponseBody, piece); };
  }

  HttpResponse run() {
    if (c_.endpoint_.scheme != "http") throw transportError({"Secure HTTP (https) is not available in this client"});
    applyProxySettings();
    callDeadline_ = Deadline::afterOrNever(totalLimit_);
    try {
      for (int round = 0;; ++round) {
        takeKeptCredentials();
        openUnlessKept();
        sendRequest();
        readAnswer();
        if (!parser_->keep_alive()) c_.close();
        if (round == kMaxAuthRounds || !authenticate()) return checkedResponse();
      }
    } catch (const NetworkFailure& f) {
      throw transportError(f);
    }
  }

 private:
  // The proxy server of the machine's settings, looked up once per connection.
  void applyProxySettings() {
    if (!im_.proxyChecked) {
      im_.proxy = proxyFor(c_.endpoint_.host);
      im_.proxyChecked = true;
      if (im_.proxy) im_.proxyAuthorization = im_.proxy->authorization;
    }
  }
  [[nodiscard]] const std::string& connectHost() const { return im_.proxy ? im_.proxy->host : c_.endpoint_.host; }
  [[nodiscard]] std::int64_t connectPort() const { return im_.proxy ? im_.proxy->port : c_.endpoint_.port; }
  [[nodiscard]] std::string serverTarget(bool proxy) const {
    return proxy ? joinHostPort(connectHost(), connectPort()) : joinHostPort(c_.endpoint_.host, c_.endpoint_.port);
  }

  // Credentials that another connection was given go out with the first request.
  void takeKeptCredentials() {
    const CredentialStore& store = CredentialStore::process();
    if (!store.anyKept()) return;
    if (im_.authorization.empty()) im_.authorization = store.authorizationFor(serverTarget(false), false);
    if (im_.proxy && im_.proxyAuthorization.empty())
      im_.proxyAuthorization = store.authorizationFor(serverTarget(true), true);
  }

  // A kept connection carries the request only when the kernel has not closed it meanwhile
  // (one look, without waiting); otherwise a new one is opened. Nothing was sent yet.
  void openUnlessKept() {
    if (im_.socket.isOpen() && im_.begin == im_.end && im_.socket.isIdleAndOpen()) return;
    c_.close();
    if (connectHost().empty()) throw NetworkFailure{"The host name is empty"};
    if (connectPort() < 1 || connectPort() > 65535)
      throw NetworkFailure{"The port " + std::to_string(connectPort()) + " is outside the range 1 to 65535"};
    try {
      im_.socket =
          Socket::connect(connectHost(), static_cast<std::uint16_t>(connectPort()), within(c_.timeouts_.connect));
    } catch (const SocketError& e) {
      if (e.reason() == SocketError::Reason::TimedOut && callDeadline_.passed()) throw callTimedOut();
      throw failureOf(e);
    }
  }

  [[nodiscard]] std::string requestHead(bool masked) const {
    std::string head;
    head.reserve(384);
    head += "POST ";
    head += im_.proxy ? c_.endpoint_.url : c_.endpoint_.path;
    head += " HTTP/1.1\r\nHost: ";
    head += hostHeaderOf(c_.endpoint_);
    head += "\r\nUser-Agent: ";
    head += kUserAgent;
    head += "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nSOAPAction: \"";
    head += soapAction_;
    head += "\"\r\nContent-Type: text/xml\r\nContent-Length: ";
    head += std::to_string(body_.size());
    head += "\r\n";
    if (!im_.authorization.empty()) head += "Authorization: " + (masked ? "***" : im_.authorization) + "\r\n";
    if (!im_.proxyAuthorization.empty())
      head += "Proxy-Authorization: " + (masked ? "***" : im_.proxyAuthorization) + "\r\n";
    head += "\r\n";
    return head;
  }

  // The head with the body, or with its first piece when it is longer than one piece, in one
  // call; the rest piece by piece.
  void sendRequest() {
    if (c_.trace_) {
      c_.trace_(TraceEvent::RequestHead, requestHead(true));
      c_.trace_(TraceEvent::RequestBody, body_);
    }
    std::string head = requestHead(false);
    const WipeOnExit wipeHead{head};  // it may carry credentials
    try {
      const std::string_view first = body_.substr(0, std::min(body_.size(), kWritePiece));
      const std::array<std::string_view, 2> opening{head, first};
      im_.socket.send(opening, within(c_.timeouts_.send));
      for (std::size_t off = first.size(); off < body_.size(); off += kWritePiece) {
        const std::array<std::string_view, 1> piece{body_.substr(off, kWritePiece)};
        im_.socket.send(piece, within(c_.timeouts_.send));
      }
    } catch (const SocketError& e) {
      if (e.reason() == SocketError::Reason::TimedOut && callDeadline_.passed()) throw callTimedOut();
      throw failureOf(e);
    }
  }

  // The final answer (interim 1xx answers are skipped). Its head must be complete within the
  // first-byte limit, counted once from the end of the request to the end of the final head,
  // interim answers included, so that neither a dripping head nor a stream of them can hold a
  // call for ever; after that, each pause may last up to the idle limit.
  void readAnswer() {
    const Deadline headDeadline = Deadline::earlier(Deadline::afterOrNever(firstByteLimit_), callDeadline_);
    probeLongWaits();
    for (;;) {
      parser_.emplace(out_.body, &tracePiece_, &sink_);
      headBytes_ = 0;
      parser_->header_limit(c_.limits_.maxHeaderBytes);
      parser_->body_limit(c_.limits_.maxBodyBytes);
      while (!parser_->is_done())
        if (!parsePending()) receive(headDeadline);
      const int status = parser_->status();
      if (status < 100 || status >= 200 || status == 101) return;
    }
  }

  void probeLongWaits() {
    const bool longWait = firstByteLimit_.count() == 0 || firstByteLimit_ > std::chrono::seconds(kProbeIdleSeconds);
    if (longWait && !im_.probing) {
      im_.socket.keepAliveProbes(kProbeIdleSeconds, kProbeIntervalSeconds, kProbeCount);
      im_.probing = true;
    }
  }

  // Hands what was read and not yet parsed to the parser; false when it needs more bytes.
  bool parsePending() {
    if (im_.begin == im_.end) return false;
    const bool inBody = parser_->is_header_done();
    boost::beast::error_code ec;
    const std::string_view pending = im_.pending();
    const std::size_t used = parser_->put(boost::asio::const_buffer(pending.data(), pending.size()), ec);
    // The parser may take the status line before the rest of the head has come.
    if (!inBody && used > 0 && c_.trace_) c_.trace_(TraceEvent::ResponseHead, pending.substr(0, used));
    im_.begin += used;
    if (ec && ec != http::error::need_more) throw NetworkFailure{ec.message()};
    if (!inBody) checkHeadSize(used);
    return used > 0 && !ec;
  }

  // The whole head, status line to blank line, within the limit: the parser measures only the
  // part it has not taken yet, and takes a head that arrives in pieces field by field.
  void checkHeadSize(std::size_t used) {
    headBytes_ += used;
    const std::size_t waiting = parser_->is_header_done() ? 0 : im_.pending().size();
    if (headBytes_ + waiting > c_.limits_.maxHeaderBytes)
      throw NetworkFailure{http::make_error_code(http::error::header_limit).message()};
  }

  // A wait's own limit, or the call's end when that comes first.
  [[nodiscard]] Deadline within(std::chrono::milliseconds limit) const {
    return Deadline::earlier(Deadline::afterOrNever(limit), callDeadline_);
  }
  [[nodiscard]] NetworkFailure callTimedOut() const {
    return NetworkFailure{"Timed out after " + seconds(totalLimit_) + " for the whole call",
                          TransportError::Cause::TimedOut};
  }

  // One read from the socket: a body of known length straight into its final place, anything
  // else into the connection's buffer.
  void receive(Deadline headDeadline) {
    const bool inBody = parser_->is_header_done();
    std::size_t got = 0;
    try {
      if (inBody && !parser_->streaming() && parser_->bodyMissing() > 0 && im_.begin == im_.end) {
        const std::span<char> room = parser_->bodyRoom(kBodyRead);
        got = im_.socket.receive(room.data(), room.size(), within(c_.timeouts_.idle));
        if (got > 0) {
          boost::beast::error_code ec;
          parser_->put(boost::asio::const_buffer(room.data(), got), ec);
          if (ec) throw NetworkFailure{ec.message()};
        }
      } else {
        const std::span<char> room = im_.room();
        got = im_.socket.receive(room.data(), room.size(), inBody ? within(c_.timeouts_.idle) : headDeadline);
        im_.end += got;
      }
    } catch (const SocketError& e) {
      if (e.reason() == SocketError::Reason::TimedOut && callDeadline_.passed()) throw callTimedOut();
      if (e.reason() == SocketError::Reason::TimedOut && !inBody)
        throw NetworkFailure{"Timed out after " + seconds(firstByteLimit_) + " waiting for the answer",
                             TransportError::Cause::TimedOut};
      throw failureOf(e);
    }
    if (got > 0) return;
    // The end of the stream: before any byte of an answer, the connection was lost.
    if (!parser_->got_some())
      throw NetworkFailure{http::make_error_code(http::error::end_of_stream).message(), TransportError::Cause::Lost};
    boost::beast::error_code ec;
    parser_->put_eof(ec);
    if (ec) throw NetworkFailure{ec.message()};
  }

  // A 401 (407 from a proxy server): true when the request is to go again with credentials,
  // false when the status stands as the answer.
  bool authenticate() {
    const int status = parser_->status();
    if (status != 401 && status != 407) return false;
    const bool proxy = status == 407;
    std::string& header = proxy ? im_.proxyAuthorization : im_.authorization;
    CredentialStore::Answer answer = CredentialStore::process().challenged(
        serverTarget(proxy), realmOf(parser_->challenge(proxy)), proxy, header, c_.prompt_);
    switch (answer.outcome) {
      case CredentialStore::Outcome::Send:
        wipe(header);
        header.swap(answer.authorization);
        return true;
      case CredentialStore::Outcome::Declined:
        c_.close();
        throw Cancelled();
      case CredentialStore::Outcome::Exhausted:
        break;
    }
    return false;
  }

  // The status and content type that end the call, or the answer.
  HttpResponse checkedResponse() {
    const int status = parser_->status();
    out_.status = status;
    out_.reason = parser_->reason();
    out_.contentType = parser_->contentType();
    if (status >= 300 && status != 500) {
      c_.close();
      throw TransportError(out_.reason + " (" + std::to_string(status) + ") - '" + c_.endpoint_.url + "'", status,
                           TransportError::Cause::HttpStatus);
    }
    const std::string ct = asciiLowered(out_.contentType);
    if (ct == "text/plain" || ct == "text/html") {
      c_.close();
      throw TransportError("Empfang von Inhalt mit ungültigen Einstellungen für Inhaltstyp: " + out_.contentType +
                               " - SOAP erwartet \"text/xml\"",
                           status, TransportError::Cause::ContentType);
    }
    return std::move(out_);
  }

  TransportError transportError(const NetworkFailure& f) {
    c_.close();
    std::string message = f.text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return {message + " - URL:" + c_.endpoint_.url + " - SOAPAction:" + std::string(soapAction_), 0, f.cause};
  }

  HttpConnection& c_;
  Impl& im_;
  std::string_view soapAction_;
  std::string_view body_;
  std::chrono::milliseconds firstByteLimit_;
  std::chrono::milliseconds totalLimit_;
  Deadline callDeadline_ = Deadline::unlimited();  // the whole call's, from its connection on
  const BodySink& sink_;
  BodyPieces tracePiece_;
  std::optional<ResponseParser> parser_;
  std::size_t headBytes_ = 0;  // of the current answer's head, taken by the parser so far
  HttpResponse out_;
};

HttpConnection::HttpConnection(Endpoint endpoint)
    : endpoint_(std::move(endpoint)), prompt_(defaultCredentialPrompt()) {}

HttpConnection::~HttpConnection() = default;

bool HttpConnection::isOpen() const noexcept { return impl_ && impl_->socket.isOpen(); }

void HttpConnection::close() noexcept {
  if (!impl_) return;
  impl_->socket.close();
  impl_->probing = false;
  impl_->begin = impl_->end = 0;
}

void HttpConnection::setEndpoint(Endpoint endpoint) {
  close();
  endpoint_ = std::move(endpoint);
  if (impl_) impl_->proxyChecked = false;
}

HttpResponse HttpConnection::post(std::string_view soapAction, std::string_view body, bool waitsForWork,
                                  const BodySink& sink) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  return Exchange(*this, soapAction, body, waitsForWork, sink).run();
}

}  // namespace zel
