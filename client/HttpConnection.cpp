#include "HttpConnection.h"

#include "Base64.h"
#include "Errors.h"
#include "ResponseParser.h"
#include "Socket.h"
#include "zel/Version.h"

#include <boost/beast/http/error.hpp>

#include <array>
#include <cstdlib>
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

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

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

// A failed exchange: the text for the message, and whether the connection was lost before
// any byte of the answer (the one case a kept connection is tried again for).
struct ExchangeFailure {
  std::string text;
  bool lostBeforeAnswer = false;
  TransportError::Cause cause = TransportError::Cause::Other;
};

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

bool isLoopback(std::string_view host) { return host == "localhost" || host.starts_with("127.") || host == "::1"; }

struct ProxyServer {
  std::string host;
  std::int64_t port = 8080;
  std::string authorization;  // "Basic ..." from user info in the proxy URL
};

// The proxy server of the machine's settings (http_proxy, no_proxy), if one applies to host.
std::optional<ProxyServer> proxyFor(std::string_view host) {
  const char* proxySetting = std::getenv("http_proxy");
  if (proxySetting == nullptr || *proxySetting == '\0') proxySetting = std::getenv("HTTP_PROXY");
  if (proxySetting == nullptr || *proxySetting == '\0' || isLoopback(host)) return std::nullopt;
  const char* bypass = std::getenv("no_proxy");
  if (bypass == nullptr) bypass = std::getenv("NO_PROXY");
  if (bypass != nullptr) {
    const std::string h = lower(host);
    std::string_view list = bypass;
    while (!list.empty()) {
      const auto comma = list.find(',');
      std::string entry = lower(list.substr(0, comma));
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
      while (!entry.empty() && entry.back() == ' ') entry.pop_back();
      if (const auto colon = entry.find(':');
          colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
        entry.resize(colon);
      if (entry.empty()) continue;
      if (entry == "*") return std::nullopt;
      if (entry.front() == '.') entry.erase(0, 1);
      if (h == entry || (h.size() > entry.size() && h.ends_with(entry) && h[h.size() - entry.size() - 1] == '.'))
        return std::nullopt;
    }
  }
  std::string_view s = proxySetting;
  if (const auto p = s.find("://"); p != std::string_view::npos) s = s.substr(p + 3);
  if (const auto slash = s.find('/'); slash != std::string_view::npos) s = s.substr(0, slash);
  ProxyServer proxy;
  if (const auto at = s.rfind('@'); at != std::string_view::npos) {
    proxy.authorization = "Basic " + base64Encode(s.substr(0, at));
    s = s.substr(at + 1);
  }
  const auto colon = s.rfind(':');
  if (colon != std::string_view::npos && s.find(']', colon) == std::string_view::npos) {
    proxy.port = std::atoll(std::string(s.substr(colon + 1)).c_str());
    s = s.substr(0, colon);
  }
  if (!s.empty() && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  proxy.host.assign(s);
  if (proxy.host.empty()) return std::nullopt;
  return proxy;
}

// The realm of a Basic challenge, for the prompt.
std::string realmOf(std::string_view challenge) {
  const auto p = lower(challenge).find("realm=");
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

}  // namespace

struct HttpConnection::Impl {
  Socket socket;
  bool probing = false;  // keep-alive probes are on for this connection
  // What was read and not yet parsed: in[begin, end). Kept between calls, like the connection.
  // Not zero-filled: a page is touched only when a read fills it.
  std::unique_ptr<char[]> in;
  std::size_t capacity = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool proxyChecked = false;
  std::optional<ProxyServer> proxy;
  std::string authorization;       // "Basic ..." once the user gave credentials
  std::string proxyAuthorization;  // likewise for the proxy server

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

HttpResponse HttpConnection::post(std::string_view soapAction, std::string_view body, bool waitsForWork) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  Impl& im = *impl_;
  auto networkFailure = [&](const std::string& text, TransportError::Cause cause = TransportError::Cause::Other) {
    close();
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return TransportError(message + " - URL:" + endpoint_.url + " - SOAPAction:" + std::string(soapAction), 0, cause);
  };
  if (endpoint_.scheme != "http") throw networkFailure("Secure HTTP (https) is not available in this client");

  if (!im.proxyChecked) {
    im.proxy = proxyFor(endpoint_.host);
    im.proxyChecked = true;
    if (im.proxy) im.proxyAuthorization = im.proxy->authorization;
  }
  const std::string& connectHost = im.proxy ? im.proxy->host : endpoint_.host;
  const std::int64_t connectPort = im.proxy ? im.proxy->port : endpoint_.port;
  const std::chrono::milliseconds firstByteLimit = waitsForWork ? timeouts_.firstByteWaiting : timeouts_.firstByte;

  auto connect = [&] {
    if (connectHost.empty()) throw networkFailure("The host name is empty");
    if (connectPort < 1 || connectPort > 65535)
      throw networkFailure("The port " + std::to_string(connectPort) + " is outside the range 1 to 65535");
    try {
      im.socket = Socket::connect(connectHost, static_cast<std::uint16_t>(connectPort),
                                  Deadline::afterOrNever(timeouts_.connect));
    } catch (const SocketError& e) {
      throw networkFailure(e.reason() == SocketError::Reason::TimedOut ? std::string(kTimedOut) : e.what(),
                           causeOf(e.reason()));
    }
    im.begin = im.end = 0;
  };

  // The Host header names the endpoint; an IPv6 address goes in brackets, without its zone,
  // which means something only on this machine.
  const std::string hostHeader = [&] {
    const std::string& h = endpoint_.host;
    std::string out = h.find(':') != std::string::npos ? "[" + h.substr(0, h.find('%')) + "]" : h;
    if (endpoint_.port != 80) out += ":" + std::to_string(endpoint_.port);
    return out;
  }();

  // Sends the request: the head with the body, or with its first piece when it is longer
  // than one piece, in one call; the rest piece by piece.
  auto sendRequest = [&](const std::string& head) {
    const Deadline firstDeadline = Deadline::afterOrNever(timeouts_.send);
    const std::string_view first = body.substr(0, std::min(body.size(), kWritePiece));
    const std::array<std::string_view, 2> opening{head, first};
    im.socket.send(opening, firstDeadline);
    for (std::size_t off = first.size(); off < body.size(); off += kWritePiece) {
      const std::array<std::string_view, 1> piece{body.substr(off, kWritePiece)};
      im.socket.send(piece, Deadline::afterOrNever(timeouts_.send));
    }
  };

  // Reads the final answer into parser (interim 1xx answers are skipped). Its head must be
  // complete within the first-byte limit; after that, each pause may last up to idle.
  auto readAnswer = [&](std::optional<ResponseParser>& parser, std::string& bodyOut) {
    bool gotAny = false;
    for (;;) {
      parser.emplace(bodyOut);
      parser->header_limit(limits_.maxHeaderBytes);
      parser->body_limit(limits_.maxBodyBytes);
      const Deadline headDeadline = Deadline::afterOrNever(firstByteLimit);
      if ((firstByteLimit.count() == 0 || firstByteLimit > std::chrono::seconds(kProbeIdleSeconds)) && !im.probing) {
        im.socket.keepAliveProbes(kProbeIdleSeconds, kProbeIntervalSeconds, kProbeCount);
        im.probing = true;
      }
      while (!parser->is_done()) {
        const bool inBody = parser->is_header_done();
        const std::size_t bodyBefore = parser->body().size();
        if (im.begin < im.end) {
          boost::beast::error_code ec;
          const std::string_view pending = im.pending();
          const std::size_t used = parser->put(boost::asio::const_buffer(pending.data(), pending.size()), ec);
          // The parser may take the status line before the rest of the head has come.
          if (!inBody && used > 0 && trace_) trace_(TraceEvent::ResponseHead, pending.substr(0, used));
          im.begin += used;
          if (ec && ec != http::error::need_more) throw ExchangeFailure{ec.message()};
          if (trace_ && parser->body().size() > bodyBefore)
            trace_(TraceEvent::ResponseBody, parser->body().substr(bodyBefore));
          if (used > 0 && !ec) continue;
        }
        if (parser->is_done()) break;
        std::size_t got = 0;
        try {
          if (inBody && parser->bodyMissing() > 0 && im.begin == im.end) {
            // A body of known length is read into its final place.
            const std::span<char> room = parser->bodyRoom(kBodyRead);
            got = im.socket.receive(room.data(), room.size(), Deadline::afterOrNever(timeouts_.idle));
            if (got > 0) {
              boost::beast::error_code ec;
              parser->put(boost::asio::const_buffer(room.data(), got), ec);
              if (ec) throw ExchangeFailure{ec.message()};
              if (trace_) trace_(TraceEvent::ResponseBody, std::string_view(room.data(), got));
            }
          } else {
            const std::span<char> room = im.room();
            got = im.socket.receive(room.data(), room.size(),
                                    inBody ? Deadline::afterOrNever(timeouts_.idle) : headDeadline);
            im.end += got;
          }
        } catch (const SocketError& e) {
          if (e.reason() == SocketError::Reason::TimedOut)
            throw ExchangeFailure{inBody ? std::string(kTimedOut)
                                         : "Timed out after " + seconds(firstByteLimit) + " waiting for the answer",
                                  false, TransportError::Cause::TimedOut};
          throw ExchangeFailure{e.what(), e.reason() == SocketError::Reason::Lost && !gotAny && !parser->got_some(),
                                causeOf(e.reason())};
        }
        if (got == 0) {
          // The end of the stream: before any byte of an answer, the connection was lost.
          if (!parser->got_some())
            throw ExchangeFailure{http::make_error_code(http::error::end_of_stream).message(), !gotAny,
                                  TransportError::Cause::Lost};
          boost::beast::error_code ec;
          parser->put_eof(ec);
          if (ec) throw ExchangeFailure{ec.message()};
          continue;
        }
        gotAny = true;
      }
      const int status = parser->status();
      if (status < 100 || status >= 200 || status == 101) return;
    }
  };

  for (int authRound = 0;; ++authRound) {
    auto makeHead = [&](bool masked) {
      std::string head;
      head.reserve(384);
      head += "POST ";
      head += im.proxy ? endpoint_.url : endpoint_.path;
      head += " HTTP/1.1\r\nHost: ";
      head += hostHeader;
      head += "\r\nUser-Agent: ";
      head += kUserAgent;
      head += "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nSOAPAction: \"";
      head += soapAction;
      head += "\"\r\nContent-Type: text/xml\r\nContent-Length: ";
      head += std::to_string(body.size());
      head += "\r\n";
      if (!im.authorization.empty()) head += "Authorization: " + (masked ? "***" : im.authorization) + "\r\n";
      if (!im.proxyAuthorization.empty())
        head += "Proxy-Authorization: " + (masked ? "***" : im.proxyAuthorization) + "\r\n";
      head += "\r\n";
      return head;
    };
    std::string head = makeHead(false);
    const WipeOnExit wipeHead{head};  // it may carry credentials

    std::optional<ResponseParser> parser;
    HttpResponse out;
    for (int attempt = 0;; ++attempt) {
      // A kept connection the kernel closed meanwhile shows at the first read; it is then
      // tried once more on a new one (no probe before each request: one call less).
      const bool reused = im.socket.isOpen();
      if (!reused) connect();
      if (trace_) {
        trace_(TraceEvent::RequestHead, makeHead(true));
        trace_(TraceEvent::RequestBody, body);
      }
      try {
        try {
          sendRequest(head);
        } catch (const SocketError& e) {
          throw ExchangeFailure{e.reason() == SocketError::Reason::TimedOut ? std::string(kTimedOut) : e.what(),
                                e.reason() == SocketError::Reason::Lost, causeOf(e.reason())};
        }
        readAnswer(parser, out.body);
        break;
      } catch (const ExchangeFailure& f) {
        if (reused && f.lostBeforeAnswer && attempt == 0) {
          close();  // the kernel dropped the kept connection: one fresh try
          continue;
        }
        throw networkFailure(f.text, f.cause);
      }
    }

    const int status = parser->status();
    if (!parser->keep_alive()) close();

    if ((status == 401 || status == 407) && authRound < 3) {
      const bool proxyAuth = status == 407;
      const std::string target = proxyAuth ? connectHost + ":" + std::to_string(connectPort)
                                           : endpoint_.host + ":" + std::to_string(endpoint_.port);
      std::optional<Credentials> given =
          prompt_ ? prompt_(target, realmOf(parser->challenge(proxyAuth)), proxyAuth) : std::nullopt;
      if (!given) {
        close();
        throw Cancelled();
      }
      std::string pair = given->user + ":" + given->password;
      std::string& header = proxyAuth ? im.proxyAuthorization : im.authorization;
      wipe(header);
      std::string encoded = base64Encode(pair);
      header = "Basic " + encoded;
      wipe(encoded);
      wipe(pair);
      continue;
    }

    out.status = status;
    out.reason = parser->reason();
    out.contentType = parser->contentType();
    if (status >= 300 && status != 500) {
      close();
      throw TransportError(out.reason + " (" + std::to_string(status) + ") - '" + endpoint_.url + "'", status,
                           TransportError::Cause::HttpStatus);
    }
    const std::string ct = lower(out.contentType);
    if (ct == "text/plain" || ct == "text/html") {
      close();
      throw TransportError("Empfang von Inhalt mit ungültigen Einstellungen für Inhaltstyp: " + out.contentType +
                               " - SOAP erwartet \"text/xml\"",
                           status, TransportError::Cause::ContentType);
    }
    return out;
  }
}

}  // namespace zel
