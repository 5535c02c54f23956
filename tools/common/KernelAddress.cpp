/*
 * Parses a kernel address and settles which host and port to call. parseHost strips the scheme,
 * splits off the port and checks each part; resolveTarget merges the options with the environment
 * and the defaults, running ZEL_HOST through the same parser. Bad input ends in a CommandLineError
 * that quotes the text as given.
 */
#include "KernelAddress.h"

#include "cli/CommandLineError.h"
#include "cli/IntegerText.h"
#include "client/base/AsciiCase.h"
#include "client/base/HostPort.h"

namespace zel::tools {
namespace {

using cli::CommandLineError;

[[noreturn]] void badHost(std::string_view text, std::string_view why) {
  throw CommandLineError("bad host '" + std::string(text) + "': " + std::string(why) +
                         " (give HOST, HOST:PORT, [IPv6]:PORT or http://HOST:PORT/)");
}

}  // namespace

std::optional<int> parsePort(std::string_view text) {
  const std::optional<std::int32_t> n = cli::integerOfText(text);
  if (!n || *n < 1 || *n > 65535) return std::nullopt;
  return static_cast<int>(*n);
}

HostGiven parseHost(std::string_view text) {
  std::string_view rest = text;
  if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
    if (!equalsIgnoreCase(rest.substr(0, scheme), "http")) badHost(text, "the kernel speaks plain http://");
    rest.remove_prefix(scheme + 3);
    if (rest.ends_with('/')) rest.remove_suffix(1);
  }
  if (rest.find_first_of("/\\@?# \t") != std::string_view::npos) badHost(text, "a host name has no path or user");
  const HostPortText parts = splitHostPort(rest);
  using Problem = HostPortText::Problem;
  if (parts.problem == Problem::UnclosedBracket || rest.starts_with("[]"))
    badHost(text, "an IPv6 address needs its closing ]");
  if (parts.problem == Problem::TextAfterBracket) badHost(text, "only :PORT may follow the ]");
  // A colon still in an unbracketed host means the split could not tell address from port.
  if (!parts.bracketed && parts.host.find(':') != std::string_view::npos)
    badHost(text, "write an IPv6 address in brackets, as [::1]:3773");
  HostGiven given;
  // An IPv6 address keeps its brackets: the URL writes it so.
  given.host = parts.bracketed ? "[" + std::string(parts.host) + "]" : std::string(parts.host);
  if (given.host.empty()) badHost(text, "it names no host");
  if (parts.port) {
    given.port = parsePort(*parts.port);
    if (!given.port) badHost(text, "the port is not 1-65535");
  }
  return given;
}

Target resolveTarget(const KernelAddress& settings, const char* envHost, const char* envPort) {
  Target t{"127.0.0.1", 3773};
  // Holds the port that came with the chosen host. When an option gives the host, ZEL_HOST is not
  // read, so a port inside it has no effect.
  std::optional<int> hostPort = settings.hostPort;
  if (settings.host) {
    t.host = *settings.host;
  } else if (envHost != nullptr && *envHost != '\0') {
    try {
      HostGiven given = parseHost(envHost);
      t.host = std::move(given.host);
      hostPort = given.port;
    } catch (const CommandLineError& e) {
      throw CommandLineError(std::string(e.what()) + " in ZEL_HOST");
    }
  }
  // Equal ports pass. The host's port may also come from ZEL_HOST, so -P can conflict with the
  // environment.
  if (settings.port && hostPort && *settings.port != *hostPort)
    throw CommandLineError("two ports: " + std::to_string(*hostPort) + " in the host and " +
                           std::to_string(*settings.port) + " in -P");
  if (settings.port) {
    t.port = *settings.port;
  } else if (hostPort) {
    // A port written with the host outranks ZEL_PORT, which is parsed only when neither source
    // above gave one.
    t.port = *hostPort;
  } else if (envPort != nullptr && *envPort != '\0') {
    const auto p = parsePort(envPort);
    if (!p) throw CommandLineError("bad port '" + std::string(envPort) + "' in ZEL_PORT");
    t.port = *p;
  }
  return t;
}

}  // namespace zel::tools
