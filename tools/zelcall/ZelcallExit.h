// zelcall's exit codes, the code for each kind of error, and its words for a call that failed.
#pragma once

#include "cli/CommandLineError.h"
#include "cli/ExitCodes.h"

#include "client/base/Errors.h"

#include <exception>
#include <string>
#include <string_view>

namespace zel::zelcall {

// Never renumbered: scripts depend on them.
enum Exit : int { kOk = 0, kFault = 1, kUsage = 2, kTransport = 3, kBadAnswer = 4, kInternal = 5, kTimeLimit = 6 };

// The one table of what each code means: --help's and the man page's EXIT STATUS are read from it.
using ExitMeaning = cli::ExitMeaning<Exit>;
inline constexpr ExitMeaning kExitMeanings[] = {
    {kOk, "success; the output is on stdout (with --raw, the bare result)"},
    {kFault,
     "the kernel answered with a fault, fault code, string (and actor and detail when present) on stderr; or a verb's "
     "variable or script does not exist"},
    {kUsage,
     "bad arguments: an unknown option, service, operation or parameter, a missing parameter, a value that does "
     "not convert, --raw for a result that has no bare form; the message on stderr, followed by the usage when the "
     "command line's form is wrong"},
    {kTransport,
     "transport failure (no connection, time-out, HTTP error status, an answer that is not SOAP, no credentials "
     "given); what happened and the exchange's own message on stderr"},
    {kBadAnswer, "the kernel's answer could not be read; the message on stderr"},
    {kInternal,
     "an internal error of zelcall or its library (a fault of ours, not the kernel's); the message on stderr"},
    {kTimeLimit, "watch or wait: the time limit of --max-wait passed"},
};

// The words of --json-errors' "kind", each with its exit code: the first word of a code is the
// code's own, the others refine it for the errors they name. Scripts match them: they stay.
struct ErrorWord {
  std::string_view word;
  Exit code;
  std::string_view meaning;
};
inline constexpr ErrorWord kErrorWords[] = {
    {"fault", kFault,
     "the kernel's fault; \"message\" is its faultstring, \"faultcode\" its code (\"SOAP-ENV:Server\"), "
     "\"faultactor\" and \"detail\" are there when the fault has them"},
    {"usage", kUsage,
     "the command line's form is wrong (an unknown option, service or operation, a missing parameter)"},
    {"value", kUsage, "a value on the command line cannot be used (broken JSON, an unknown field, an unreadable file)"},
    {"transport", kTransport,
     "no exchange (refused, host not found, time-out, connection lost, an answer that is not SOAP); "
     "\"proxy\" names the proxy server when the connection went to one"},
    {"http", kTransport, "the server answered with an HTTP error status, in \"status\""},
    {"authentication", kTransport,
     "the server asked for credentials and none were given, or it refused them (\"status\" 401 or 407)"},
    {"response", kBadAnswer, "the kernel's answer cannot be read"},
    {"internal", kInternal, "an internal error of zelcall or its library"},
};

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
