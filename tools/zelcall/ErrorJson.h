// zelcall's account of a failure as JSON (--json-errors), for programs that read its stdout:
//
//   {"error": {"kind": "transport", "code": 3, "message": "the kernel refused the connection ..."}}
//
// kind: a stable word for the kind of error; code: the exit code; message: the one-line
// account stderr gives (without "zelcall: " and the usage). What a kind carries besides has
// fields of its own: a fault's message is its faultstring, with "faultcode" (and "faultactor",
// "detail" when the fault has them); an HTTP status is "status"; a proxy server the connection
// went to is "proxy".
#pragma once

#include "client/json/JsonSink.h"

#include <exception>
#include <string_view>

namespace zel::zelcall {

// "fault" (exit code 1), "usage" and "value" (2: the command line's form, or a value in it that
// cannot be used), "transport", "http" and "authentication" (3: no exchange, an HTTP error
// status, credentials not given or not accepted), "response" (4), "internal" (5).
std::string_view errorKind(const std::exception& error) noexcept;

// The object above for the error that ends zelcall with the exit code; message as the caller
// told it on stderr; proxy: the proxy server the connection went to, named for a transport
// error (empty: none). An error taken for zelcall's own mistake (exit code 5) is "internal",
// whatever its type.
void emitErrorJson(JsonSink& out, const std::exception& error, int exitCode, std::string_view message,
                   std::string_view proxy = {});

}  // namespace zel::zelcall
