// One kept-alive HTTP/1.1 connection to an endpoint, opened by the first exchange, reopened
// after a failure or when the peer closed it between calls. A request is never sent twice.
#pragma once

#include "BodySink.h"
#include "ConnectionSettings.h"
#include "Endpoint.h"
#include "client/auth/Credentials.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zel {

struct HttpResponse {
  int status = 0;
  std::string reason;
  std::string contentType;  // at most 256 characters
  std::string body;
};

class HttpConnection {
 public:
  explicit HttpConnection(Endpoint endpoint);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // One POST exchange. waitsForWork chooses the first-byte limit (Timeouts). Throws
  // TransportError (status handling and network failures) or Cancelled; closes the connection
  // whenever it fails. A kept connection that the peer closed meanwhile is replaced before
  // the request goes out; one lost after that ends the call, since the kernel may have acted.
  HttpResponse post(std::string_view soapAction, std::string_view body, bool waitsForWork = false,
                    const BodySink& sink = {});

  void close() noexcept;
  [[nodiscard]] bool isOpen() const noexcept;
  [[nodiscard]] const Endpoint& endpoint() const noexcept { return endpoint_; }
  // Aims the connection at another endpoint (closing an open one); the settings stay.
  void setEndpoint(Endpoint endpoint);

  void setTimeouts(const Timeouts& t) noexcept { timeouts_ = t; }
  [[nodiscard]] const Timeouts& timeouts() const noexcept { return timeouts_; }
  void setLimits(const HttpLimits& l) noexcept { limits_ = l; }
  [[nodiscard]] const HttpLimits& limits() const noexcept { return limits_; }
  void setCredentialPrompt(CredentialPrompt prompt) { prompt_ = std::move(prompt); }
  void setTrace(TraceSink sink) { trace_ = std::move(sink); }

 private:
  struct Impl;
  class Exchange;  // one post, step by step
  Endpoint endpoint_;
  Timeouts timeouts_;
  HttpLimits limits_;
  CredentialPrompt prompt_;
  TraceSink trace_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
