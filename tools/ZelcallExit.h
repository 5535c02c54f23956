// zelcall's exit codes, the code for each kind of error, and its words for a call that failed.
#pragma once

#include "cli/CommandLineError.h"

#include "client/Errors.h"

#include <exception>
#include <string>
#include <string_view>

namespace zel::zelcall {

// Never renumbered: scripts depend on them.
enum Exit : int { kOk = 0, kFault = 1, kUsage = 2, kTransport = 3, kBadAnswer = 4, kInternal = 5, kTimeLimit = 6 };

// The exit code of each kind of error a call can end with, one specialization per kind: a kind
// on zel::ErrorKinds (or the command line's) without one here does not compile.
template <class Kind>
constexpr Exit exitOfKind() = delete;
template <>
constexpr Exit exitOfKind<FaultError>() {
  return kFault;
}
template <>
constexpr Exit exitOfKind<cli::CommandLineError>() {
  return kUsage;
}
template <>
constexpr Exit exitOfKind<TransportError>() {
  return kTransport;
}
// The user declined to give credentials: the exchange could not be made.
template <>
constexpr Exit exitOfKind<Cancelled>() {
  return kTransport;
}
template <>
constexpr Exit exitOfKind<ResponseError>() {
  return kBadAnswer;
}
template <>
constexpr Exit exitOfKind<ConversionError>() {
  return kBadAnswer;
}
// zelcall called its library wrongly: its own mistake, never the user's or the kernel's.
template <>
constexpr Exit exitOfKind<UsageError>() {
  return kInternal;
}

// Every kind of error zelcall tells apart: the library's and the command line's.
using KnownErrors = ErrorKinds::With<cli::CommandLineError>;

// The kernel's fault 1, a command line zelcall cannot act on 2, a failed exchange or declined
// credentials 3, an answer that cannot be read (ResponseError, ConversionError) 4; any other
// error is zelcall's or its library's own mistake, 5, never reported as the kernel's.
int exitCodeOf(const std::exception& error) noexcept;

// What zelcall says, after "zelcall: ", of a call that ended with the error: several lines for
// a fault, one otherwise. host and port: where the call went; userGiven: --user was given;
// proxy: the proxy server the connection went to, empty without one.
std::string callFailureReport(const std::exception& error, std::string_view host, int port, bool userGiven,
                              std::string_view proxy = {});

}  // namespace zel::zelcall
