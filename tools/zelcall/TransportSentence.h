// zelcall's account of a call that failed on the way: an English sentence of what happened,
// for the user who cannot read the exchange's own (German or system) text, which follows it.
#pragma once

#include "client/base/Errors.h"
#include "client/http/ProxySettings.h"

#include <string>
#include <string_view>

namespace zel::zelcall {

// "the kernel refused the connection (is it running on 127.0.0.1:3773?)", from the error's
// cause and status; host and port are where the call went. proxy: the proxy server the
// connection went to ("10.0.0.1:3128"), empty when it went to the kernel directly; what
// concerns the connection is then the proxy's ("the proxy 10.0.0.1:3128 refused the connection").
std::string transportSentence(const TransportError& error, std::string_view host, int port,
                              std::string_view proxy = {});

// A proxy server's address as the sentences name it: "10.0.0.1:3128", "[fd00::1]:3128".
std::string proxyAddress(const ProxyServer& proxy);

// The silent cancellation: no credentials could be had. userGiven: --user was given.
std::string cancelledSentence(bool userGiven);

}  // namespace zel::zelcall
