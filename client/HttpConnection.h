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

#include <string.h>  // explicit_bzero

namespace zel {

// Every network wait has a limit, chosen per operation. An ordinary call gives up when its
// answer has not begun 30 s after the request went out. A call that waits for the kernel's work
// (a script run with DoWait) waits as long as the work takes: TCP keep-alive probes find a
// dead host meanwhile. A limit of 0 means none.
struct Timeouts {
  std::chrono::milliseconds connect{15'000};
  std::chrono::milliseconds send{60'000};           // for each wait to put more of the request out
  std::chrono::milliseconds firstByte{30'000};      // ordinary calls: from the end of the request to the answer's head
  std::chrono::milliseconds firstByteWaiting{0};    // calls that wait for the kernel's work; 0 = no limit
  std::chrono::milliseconds idle{120'000};          // between two pieces of an answer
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

// Overwrites a text that held a secret, so that it stays in no freed memory (nor in a core
// file); the compiler may not leave the writing out.
inline void wipe(std::string& secret) noexcept {
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

// Wipes a text when the scope that holds it ends, however it ends.
struct WipeOnExit {
  std::string& secret;
  explicit WipeOnExit(std::string& s) noexcept : secret(s) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { wipe(secret); }
};

// What travels, for a trace: each piece as it goes out or comes in. The value of an
// Authorization or Proxy-Authorization header is masked before it reaches the sink.
enum class TraceEvent { RequestHead, RequestBody, ResponseHead, ResponseBody };
using TraceSink = std::function<void(TraceEvent event, std::string_view bytes)>;

// The one place where credentials are obtained when a server or a proxy server asks for them;
// none when the user declines (or cannot be asked). Credentials never appear in a message.
struct Credentials {
  std::string user;
  std::string password;
  ~Credentials() { wipe(password); }
};
using CredentialPrompt = std::function<std::optional<Credentials>(std::string_view target, std::string_view realm, bool proxy)>;

// Asks on the controlling terminal, the password without echo; no terminal: declined.
std::optional<Credentials> askOnTerminal(std::string_view target, std::string_view realm, bool proxy);

// What every new connection asks: the terminal, then ~/.netrc (CredentialSources.h), unless
// the program chose another at start-up, before it made any connection.
void setDefaultCredentialPrompt(CredentialPrompt prompt);
[[nodiscard]] CredentialPrompt defaultCredentialPrompt();

class HttpConnection {
 public:
  explicit HttpConnection(Endpoint endpoint);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // One POST exchange. waitsForWork chooses the first-byte limit (Timeouts). Throws
  // TransportError (status handling and network failures) or Cancelled; closes the connection
  // whenever it fails.
  HttpResponse post(std::string_view soapAction, std::string_view body, bool waitsForWork = false);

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
  Endpoint endpoint_;
  Timeouts timeouts_;
  HttpLimits limits_;
  CredentialPrompt prompt_;
  TraceSink trace_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
