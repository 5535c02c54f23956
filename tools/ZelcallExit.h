// zelcall's exit code for each kind of error, and its words for a call that failed.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace zel::zelcall {

// The kernel's fault 1, a command line zelcall cannot act on 2, a failed exchange or declined
// credentials 3, an answer that cannot be read (ResponseError, ConversionError) 4; any other
// error is zelcall's or its library's own mistake, 5, never reported as the kernel's.
int exitCodeOf(const std::exception& error) noexcept;

// What zelcall says, after "zelcall: ", of a call that ended with the error: several lines for
// a fault, one otherwise. host and port: where the call went; userGiven: --user was given.
std::string callFailureReport(const std::exception& error, std::string_view host, int port, bool userGiven);

}  // namespace zel::zelcall
