// The error kinds a remote call can end with. Each carries what a caller needs to react:
// the fault its code, actor and detail; the transport error its HTTP status.
#pragma once

#include <stdexcept>
#include <string>

namespace zel {

// Base of every error the client raises; kind() names it for reports ("<kind>: <text>").
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  [[nodiscard]] virtual const char* kind() const noexcept = 0;
};

// The kernel answered with a SOAP Fault (or a header block it could not process).
class FaultError final : public Error {
 public:
  FaultError(std::string message, std::string faultCode, std::string faultActor, std::string detail)
      : Error(std::move(message)),
        faultCode_(std::move(faultCode)),
        faultActor_(std::move(faultActor)),
        detail_(std::move(detail)) {}
  [[nodiscard]] const char* kind() const noexcept override { return "FaultError"; }
  [[nodiscard]] const std::string& faultCode() const noexcept { return faultCode_; }
  [[nodiscard]] const std::string& faultActor() const noexcept { return faultActor_; }
  // The detail element as XML text, empty when the fault had none.
  [[nodiscard]] const std::string& detail() const noexcept { return detail_; }

 private:
  std::string faultCode_;
  std::string faultActor_;
  std::string detail_;
};

// The HTTP exchange failed; status is the HTTP status code, 0 where none was received.
class TransportError final : public Error {
 public:
  // What happened, for a program that explains it in its own words; the message stays the
  // exchange's own text.
  enum class Cause {
    Other,         // a network failure of another kind, or an address that cannot be used
    Refused,       // nothing accepts connections at the host and port
    NameNotFound,  // the host name does not resolve
    TimedOut,      // connecting, sending or waiting for the answer took too long
    Lost,          // the peer closed or reset the connection mid-exchange
    HttpStatus,    // an HTTP status of 300 or more, other than 500 (status())
    ContentType,   // the answer is text/plain or text/html, not SOAP
  };
  TransportError(std::string message, int status, Cause cause = Cause::Other)
      : Error(std::move(message)), status_(status), cause_(cause) {}
  [[nodiscard]] const char* kind() const noexcept override { return "TransportError"; }
  [[nodiscard]] int status() const noexcept { return status_; }
  [[nodiscard]] Cause cause() const noexcept { return cause_; }

 private:
  int status_;
  Cause cause_;
};

// A value could not be converted: a text read from a response, a value about to be sent,
// or a command-line word.
class ConversionError final : public Error {
 public:
  using Error::Error;
  [[nodiscard]] const char* kind() const noexcept override { return "ConversionError"; }
};

// The response is not a readable SOAP envelope: not XML (the parser's message), another
// document element, a missing result, a second Body, or a peer input beyond a limit.
class ResponseError final : public Error {
 public:
  using Error::Error;
  [[nodiscard]] const char* kind() const noexcept override { return "ResponseError"; }
};

// A call the library cannot make as asked: a service or operation it does not know, a call
// that does not match its table entry, a table built against its own rules. A mistake of the
// calling program, never of the kernel's answer.
class UsageError final : public Error {
 public:
  using Error::Error;
  [[nodiscard]] const char* kind() const noexcept override { return "UsageError"; }
};

// The user declined to give credentials: the call ends without anything to report.
class Cancelled final : public Error {
 public:
  Cancelled() : Error("Operation cancelled") {}
  [[nodiscard]] const char* kind() const noexcept override { return "Cancelled"; }
};

// A list of error classes; With<...> is the list with more at its end.
template <class... Kinds>
struct ErrorList {
  template <class... More>
  using With = ErrorList<Kinds..., More...>;
};

// Every concrete error class of the library, so that a program can give each kind its own
// handling and be told by its compiler when a kind comes or goes. A new error class belongs
// here; one derived from another stands before it.
using ErrorKinds = ErrorList<FaultError, TransportError, ConversionError, ResponseError, UsageError, Cancelled>;

}  // namespace zel
