/*
 * Sorts an exception into a stable word and writes it through a sink as a nested JSON object. An
 * exit code of kInternal overrides the exception's type: the word is then "internal" and the
 * fields special to faults and transport errors are left out.
 */
#include "ErrorJson.h"

#include "ValueError.h"
#include "ZelcallExit.h"

#include "client/base/Errors.h"

namespace zel::zelcall {
namespace {

bool isAuthenticationStatus(int status) { return status == 401 || status == 407; }

}  // namespace

std::string_view errorKind(const std::exception& error) noexcept {
  // These tests come first because exit codes are coarser than words: a ValueError would otherwise
  // get the first word listed for its code.
  if (dynamic_cast<const ValueError*>(&error) != nullptr) return "value";
  if (dynamic_cast<const Cancelled*>(&error) != nullptr) return "authentication";
  if (const auto* e = dynamic_cast<const TransportError*>(&error);
      e != nullptr && e->cause() == TransportError::Cause::HttpStatus)
    return isAuthenticationStatus(e->status()) ? "authentication" : "http";
  // The code's own word, the first of its code. Every error has an exit code (the compiler sees
  // to that, ZelcallExit.h), so every error has a word.
  const int exit = exitCodeOf(error);
  for (const ErrorWord& w : kErrorWords)
    if (w.code == exit) return w.word;
  return "internal";
}

void emitErrorJson(JsonSink& out, const std::exception& error, int exitCode, std::string_view message,
                   std::string_view proxy) {
  const bool internal = exitCode == kInternal;
  const auto* fault = internal ? nullptr : dynamic_cast<const FaultError*>(&error);
  out.beginObject();
  out.key("error");
  out.beginObject();
  out.key("kind");
  out.string(internal ? std::string_view("internal") : errorKind(error));
  out.key("code");
  out.integer(exitCode);
  out.key("message");
  // A fault gives its own text here, not the caller's message.
  out.string(fault != nullptr ? std::string_view(fault->what()) : message);
  if (fault != nullptr) {
    out.key("faultcode");
    out.string(fault->faultCode());
    if (!fault->faultActor().empty()) {
      out.key("faultactor");
      out.string(fault->faultActor());
    }
    if (!fault->detail().empty()) {
      out.key("detail");
      out.string(fault->detail());
    }
  }
  if (const auto* e = internal ? nullptr : dynamic_cast<const TransportError*>(&error)) {
    // A status of 0 means there is no HTTP status to report, so the field is left out.
    if (e->status() != 0) {
      out.key("status");
      out.integer(e->status());
    }
    if (!proxy.empty()) {
      out.key("proxy");
      out.string(proxy);
    }
  }
  out.endObject();
  out.endObject();
}

}  // namespace zel::zelcall
