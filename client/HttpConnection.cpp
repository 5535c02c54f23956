#include "HttpConnection.h"

#include "Base64.h"
#include "Errors.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <poll.h>

namespace zel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr std::string_view kUserAgent = "ZELCommand/1.0";
constexpr std::size_t kWritePiece = 32768;

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool isLoopback(std::string_view host) {
  return host == "localhost" || host.starts_with("127.") || host == "::1";
}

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
      if (const auto colon = entry.find(':'); colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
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

std::optional<Credentials> askOnTerminal(std::string_view target, std::string_view realm, bool proxy) {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto say = [fd](std::string_view s) { return ::write(fd, s.data(), s.size()) >= 0; };
  auto readLine = [fd](std::string& line) {
    char c;
    line.clear();
    for (;;) {
      const ssize_t n = ::read(fd, &c, 1);
      if (n <= 0) return !line.empty();
      if (c == '\n') return true;
      if (c != '\r') line += c;
    }
  };
  std::string what = proxy ? "Proxy server " : "Server ";
  what += target;
  if (!realm.empty()) what += " (" + std::string(realm) + ")";
  Credentials c;
  bool ok = say(what + " asks for credentials.\nUser name: ") && readLine(c.user) && !c.user.empty();
  if (ok) {
    termios saved{};
    const bool isTty = ::tcgetattr(fd, &saved) == 0;
    if (isTty) {
      termios silent = saved;
      silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(fd, TCSAFLUSH, &silent);
    }
    ok = say("Password: ");
    if (ok) readLine(c.password);
    if (isTty) ::tcsetattr(fd, TCSAFLUSH, &saved);
    say("\n");
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return c;
}

struct HttpConnection::Impl {
  asio::io_context ioc{1};
  beast::tcp_stream stream{ioc};
  beast::flat_buffer buffer;
  bool open = false;
  bool proxyChecked = false;
  std::optional<ProxyServer> proxy;
  std::string authorization;       // "Basic ..." once the user gave credentials
  std::string proxyAuthorization;  // likewise for the proxy server

  // Runs one asynchronous operation to its end on this thread.
  template <class Start>
  error_code run(Start&& start) {
    error_code result = asio::error::would_block;
    start([&result](error_code ec, auto&&...) { result = ec; });
    ioc.restart();
    ioc.run();
    return result;
  }
};

HttpConnection::HttpConnection(Endpoint endpoint)
    : endpoint_(std::move(endpoint)), prompt_(&askOnTerminal) {}

HttpConnection::~HttpConnection() { close(); }

bool HttpConnection::isOpen() const noexcept { return impl_ && impl_->open; }

void HttpConnection::close() noexcept {
  if (!isOpen()) return;
  error_code ignored;
  impl_->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  impl_->stream.socket().close(ignored);
  impl_->buffer.clear();
  impl_->open = false;
}

HttpResponse HttpConnection::post(std::string_view soapAction, std::string_view body) {
  // The I/O machinery (an event queue, timers) is made by the first exchange: a facade holds
  // twelve proxies, and a run uses only a few of them.
  if (!impl_) impl_ = std::make_unique<Impl>();
  Impl& im = *impl_;
  auto networkFailure = [&](const std::string& text) {
    close();
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return TransportError(message + " - URL:" + endpoint_.url + " - SOAPAction:" + std::string(soapAction), 0);
  };
  if (endpoint_.scheme != "http") throw networkFailure("Secure HTTP (https) is not available in this client");

  if (!im.proxyChecked) {
    im.proxy = proxyFor(endpoint_.host);
    im.proxyChecked = true;
    if (im.proxy) im.proxyAuthorization = im.proxy->authorization;
  }
  const std::string& connectHost = im.proxy ? im.proxy->host : endpoint_.host;
  const std::int64_t connectPort = im.proxy ? im.proxy->port : endpoint_.port;

  auto connect = [&] {
    if (connectHost.empty()) throw networkFailure("The host name is empty");
    if (connectPort < 1 || connectPort > 65535)
      throw networkFailure("The port " + std::to_string(connectPort) + " is outside the range 1 to 65535");
    const auto port = static_cast<std::uint16_t>(connectPort);
    std::vector<tcp::endpoint> targets;
    error_code ec;
    const auto address = asio::ip::make_address(connectHost, ec);
    if (!ec) {
      targets.emplace_back(address, port);
    } else {
      tcp::resolver resolver(im.ioc);
      const auto results = resolver.resolve(connectHost, std::to_string(port), ec);
      if (ec) throw networkFailure(ec.message());
      for (const auto& r : results) targets.push_back(r.endpoint());
    }
    im.stream.expires_after(timeouts_.connect);
    ec = im.run([&](auto handler) { im.stream.async_connect(targets, std::move(handler)); });
    if (ec) throw networkFailure(ec.message());
    auto& socket = im.stream.socket();
    socket.set_option(tcp::no_delay(true), ec);
    socket.set_option(asio::socket_base::keep_alive(true), ec);
    const int idle = 30, interval = 10, probes = 3;
    ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    im.buffer.clear();
    im.open = true;
  };

  // A kept connection the kernel has closed since the last call reads as end of file.
  auto peerClosed = [&] {
    pollfd p{im.stream.socket().native_handle(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char probe;
    return ::recv(p.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
  };

  const std::string hostHeader = [&] {
    std::string h = endpoint_.host.find(':') != std::string::npos ? "[" + endpoint_.host + "]" : endpoint_.host;
    if (endpoint_.port != 80) h += ":" + std::to_string(endpoint_.port);
    return h;
  }();

  for (int authRound = 0;; ++authRound) {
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
    if (!im.authorization.empty()) head += "Authorization: " + im.authorization + "\r\n";
    if (!im.proxyAuthorization.empty()) head += "Proxy-Authorization: " + im.proxyAuthorization + "\r\n";
    head += "\r\n";

    std::optional<http::response_parser<http::string_body>> parser;
    bool reused = false;
    for (int attempt = 0;; ++attempt) {
      if (im.open && peerClosed()) close();
      reused = im.open;
      if (!im.open) connect();

      error_code ec;
      im.stream.expires_after(timeouts_.send);
      if (body.size() <= kWritePiece) {
        const std::array<asio::const_buffer, 2> pieces{asio::buffer(head), asio::buffer(body.data(), body.size())};
        ec = im.run([&](auto handler) { asio::async_write(im.stream, pieces, std::move(handler)); });
      } else {
        ec = im.run([&](auto handler) { asio::async_write(im.stream, asio::buffer(head), std::move(handler)); });
        for (std::size_t off = 0; !ec && off < body.size(); off += kWritePiece) {
          im.stream.expires_after(timeouts_.send);
          const auto piece = asio::buffer(body.data() + off, std::min(kWritePiece, body.size() - off));
          ec = im.run([&](auto handler) { asio::async_write(im.stream, piece, std::move(handler)); });
        }
      }

      // Read the response; interim 1xx answers are skipped.
      bool gotAny = false;
      while (!ec) {
        parser.emplace();
        parser->header_limit(limits_.maxHeaderBytes);
        parser->body_limit(limits_.maxBodyBytes);
        while (!ec && !parser->is_done()) {
          im.stream.expires_after(gotAny || parser->got_some() ? timeouts_.idle : timeouts_.firstByte);
          ec = im.run([&](auto handler) { http::async_read_some(im.stream, im.buffer, *parser, std::move(handler)); });
          gotAny = gotAny || parser->got_some();
        }
        if (ec) break;
        const unsigned status = parser->get().result_int();
        if (status < 100 || status >= 200 || status == 101) break;
      }
      if (!ec) break;
      const bool lostBeforeAnswer = !gotAny && (ec == http::error::end_of_stream || ec == asio::error::eof ||
                                                ec == asio::error::connection_reset || ec == asio::error::broken_pipe);
      if (reused && lostBeforeAnswer && attempt == 0) {
        close();  // the kernel dropped the kept connection: one fresh try
        continue;
      }
      throw networkFailure(ec.message());
    }

    auto& res = parser->get();
    const int status = static_cast<int>(res.result_int());
    if (!parser->keep_alive()) close();

    if ((status == 401 || status == 407) && authRound < 3) {
      const bool proxyAuth = status == 407;
      const auto challenge = res[proxyAuth ? http::field::proxy_authenticate : http::field::www_authenticate];
      const std::string target = proxyAuth ? connectHost + ":" + std::to_string(connectPort)
                                           : endpoint_.host + ":" + std::to_string(endpoint_.port);
      std::optional<Credentials> given = prompt_ ? prompt_(target, realmOf(challenge), proxyAuth) : std::nullopt;
      if (!given) {
        close();
        throw Cancelled();
      }
      (proxyAuth ? im.proxyAuthorization : im.authorization) = "Basic " + base64Encode(given->user + ":" + given->password);
      continue;
    }

    HttpResponse out;
    out.status = status;
    out.reason.assign(res.reason());
    out.contentType.assign(res[http::field::content_type].substr(0, 256));
    if (status >= 300 && status != 500) {
      close();
      throw TransportError(out.reason + " (" + std::to_string(status) + ") - '" + endpoint_.url + "'", status);
    }
    const std::string ct = lower(out.contentType);
    if (ct == "text/plain" || ct == "text/html") {
      close();
      throw TransportError("Empfang von Inhalt mit ungültigen Einstellungen für Inhaltstyp: " + out.contentType +
                               " - SOAP erwartet \"text/xml\"",
                           status);
    }
    out.body = std::move(res.body());
    return out;
  }
}

}  // namespace zel
