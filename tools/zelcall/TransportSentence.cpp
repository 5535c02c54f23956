#include "TransportSentence.h"

#include "client/base/HostPort.h"

#include <optional>

namespace zel::zelcall {
namespace {

// What a status says beyond its number, where the kernel's users meet it.
struct StatusHint {
  int status;
  std::string_view hint;
};
constexpr StatusHint kStatusHints[] = {
    {401, "the credentials were not accepted"},
    {403, "the server refuses this service"},
    {404, "no such service at this address"},
    {407, "the proxy server did not accept the credentials"},
    {502, "the proxy server could not reach the kernel"},
    {503, "the server is not available"},
    {504, "the proxy server got no answer from the kernel in time"},
};

// Through a proxy server the connection went to the proxy: refusing it, being unknown or failing
// otherwise is the proxy's doing, and the kernel's address would mislead. None without a proxy,
// and for an answer, whose own account is the same with a proxy or without.
std::optional<std::string> proxySentence(const TransportError& error, std::string_view proxyText) {
  if (proxyText.empty()) return std::nullopt;
  const std::string proxy(proxyText);
  using Cause = TransportError::Cause;
  switch (error.cause()) {
    case Cause::Refused:
      return "the proxy " + proxy + " refused the connection";
    case Cause::NameNotFound:
      return "the proxy's host name was not found (" + proxy + ")";
    case Cause::TimedOut:
      return "the kernel did not answer in time through the proxy " + proxy;
    case Cause::Lost:
      return "the connection to the kernel through the proxy " + proxy + " was lost before its answer came";
    case Cause::Other:
      return "the connection to the proxy " + proxy + " failed";
    case Cause::ContentType:
    case Cause::HttpStatus:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::string transportSentence(const TransportError& error, std::string_view host, int port, std::string_view proxy) {
  if (std::optional<std::string> sentence = proxySentence(error, proxy)) return std::move(*sentence);
  const std::string where = joinHostPort(host, port);
  using Cause = TransportError::Cause;
  switch (error.cause()) {
    case Cause::Refused:
      return "the kernel refused the connection (is it running on " + where + "?)";
    case Cause::NameNotFound:
      return "the kernel's host name was not found";
    case Cause::TimedOut:
      return "the kernel did not answer in time";
    case Cause::Lost:
      return "the connection to the kernel was lost before its answer came";
    case Cause::ContentType:
      return "the answer is not SOAP (its content type is not text/xml)";
    case Cause::HttpStatus: {
      std::string sentence = "the server answered with HTTP status " + std::to_string(error.status());
      for (const StatusHint& h : kStatusHints)
        if (h.status == error.status()) sentence += " (" + std::string(h.hint) + ")";
      return sentence;
    }
    case Cause::Other:
      break;
  }
  return "the connection to the kernel at " + where + " failed";
}

std::string proxyAddress(const ProxyServer& proxy) { return joinHostPort(proxy.host, proxy.port); }

std::string cancelledSentence(bool userGiven) {
  return userGiven ? "the server asks for credentials and no password was given (on a terminal, or in ~/.netrc)"
                   : "the server asks for credentials and none were given (on a terminal, in ~/.netrc, or by "
                     "--user NAME)";
}

}  // namespace zel::zelcall
