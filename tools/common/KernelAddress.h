// The kernel's address as the programs' command lines give it: -H (host, host:port, [v6],
// [v6]:port or http://host[:port][/]), -P, and ZEL_HOST and ZEL_PORT from the environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel::tools {

// What the options gave.
struct KernelAddress {
  std::optional<std::string> host;  // given by an option ("[::1]" with its brackets)
  std::optional<int> hostPort;      // the port written into -H's value, if any
  std::optional<int> port;          // given by an option
};

// Where to call: the option, else the environment (ZEL_HOST, ZEL_PORT; empty counts as
// unset), else 127.0.0.1 and 3773. Throws cli::CommandLineError for a ZEL_PORT that is no port.
struct Target {
  std::string host;
  int port;
};
Target resolveTarget(const KernelAddress& settings, const char* envHost, const char* envPort);

// A port number 1-65535 by the command lines' integer rule (cli/IntegerText.h: decimal, or
// hexadecimal after $, x or 0x, as ZELCommand's -PORT); nullopt otherwise.
std::optional<int> parsePort(std::string_view text);

// The kernel's address as -H and ZEL_HOST take it. Throws cli::CommandLineError for anything
// else than the forms above.
struct HostGiven {
  std::string host;
  std::optional<int> port;
};
HostGiven parseHost(std::string_view text);

}  // namespace zel::tools
