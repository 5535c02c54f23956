// One kept-alive HTTP/1.1 connection to an endpoint, opened by the first exchange, reopened
// after a failure or when the peer closed it between calls.
#pragma once

#include "Endpoint.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// Every network wait has a limit. A kernel may run a script for minutes before it answers, so
// the wait for the response's first byte is long; a dead host is found sooner by TCP
// keep-alive probes while the connection waits.
struct Timeouts {
  std::chrono::milliseconds connect{15'000};
  std::chrono::milliseconds send{60'000};
  std::chrono::milliseconds firstByte{3'600'000};  // from the end of the request to the response's start
  std::chrono::milliseconds idle{120'000};         // between two pieces of a response
};

struct HttpLimits {
  std::uint32_t maxHeaderBytes = 64 * 1024;
  std::uint64_t maxBodyBytes = 256ull * 1024 * 1024;
};

struct HttpResponse {
  int status = 0;
  std::string reason;
  std::string contentType;  // at most 256 characters
  std::string body;
};

// Asks the user for credentials; false when the user declines (or cannot be asked).
struct Credentials {
  std::string user;
  std::string password;
};
using CredentialPrompt = std::function<std::optional<Credentials>(std::string_view target, std::string_view realm, bool proxy)>;

// Asks on the controlling terminal, the password without echo; no terminal: declined.
std::optional<Credentials> askOnTerminal(std::string_view target, std::string_view realm, bool proxy);

class HttpConnection {
 public:
  explicit HttpConnection(Endpoint endpoint);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // One POST exchange. Throws TransportError (status handling and network failures) or
  // Cancelled; closes the connection whenever it fails.
  HttpResponse post(std::string_view soapAction, std::string_view body);

  void close() noexcept;
  [[nodiscard]] bool isOpen() const noexcept;
  [[nodiscard]] const Endpoint& endpoint() const noexcept { return endpoint_; }

  void setTimeouts(const Timeouts& t) noexcept { timeouts_ = t; }
  [[nodiscard]] const Timeouts& timeouts() const noexcept { return timeouts_; }
  void setLimits(const HttpLimits& l) noexcept { limits_ = l; }
  void setCredentialPrompt(CredentialPrompt prompt) { prompt_ = std::move(prompt); }

 private:
  struct Impl;
  Endpoint endpoint_;
  Timeouts timeouts_;
  HttpLimits limits_;
  CredentialPrompt prompt_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
