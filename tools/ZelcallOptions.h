// zelcall's command line: its settings, the one option table (parsing, --help, man page,
// completion) and the rest of its documentation.
#pragma once

#include "cli/CommandLine.h"
#include "cli/ToolDoc.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::zelcall {

enum class Mode { Call, Help, Version, List, Describe, Completion };

struct Settings {
  Mode mode = Mode::Call;
  std::string_view modeOption;      // the option that chose the mode, for messages
  std::optional<std::string> host;  // given by an option ("[::1]" with its brackets)
  std::optional<int> hostPort;      // the port written into -H's value, if any
  std::optional<int> port;          // given by an option
  std::uint16_t instance = 0;
  bool allowMissing = false;
  std::optional<std::chrono::milliseconds> timeout;         // 0: no limit
  std::optional<std::chrono::milliseconds> connectTimeout;  // 0: no limit; else --timeout's
  std::optional<std::chrono::milliseconds> maxTime;         // the whole call; 0: no limit
  bool trace = false;
  std::optional<std::string> user;  // the user name for the kernel's credentials
  bool pretty = false;              // indented JSON
  bool raw = false;                 // the result bare, as `jq -r` prints it
  bool jsonErrors = false;          // a failure as JSON on stdout too
  std::string describeName;
  std::string shell;
  bool json = false;    // get: a JSON object per variable
  bool noWait = false;  // run: do not wait for the script
};

std::span<const cli::OptionDoc> optionDocs();

// Reads the words after the program name: the settings, and the operands in `operands`.
// Throws cli::CommandLineError.
Settings parseCommandLine(std::span<char* const> words, std::vector<std::string>& operands);

// Whether the words ask for --json-errors, for a command line that does not parse: its error
// goes out as JSON when the option stands among the words (before a lone "--").
bool asksForJsonErrors(std::span<char* const> words);

// Where to call: the option, else the environment (ZEL_HOST, ZEL_PORT; empty counts as
// unset), else 127.0.0.1 and 3773. Throws cli::CommandLineError for a ZEL_PORT that is no port.
struct Target {
  std::string host;
  int port;
};
Target resolveTarget(const Settings& settings, const char* envHost, const char* envPort);

// A port number 1-65535 by the command lines' integer rule (cli/IntegerText.h: decimal, or
// hexadecimal after $, x or 0x, as ZELCommand's -PORT); nullopt otherwise.
std::optional<int> parsePort(std::string_view text);

// The kernel's address as -H and ZEL_HOST take it: host, host:port, [v6], [v6]:port or
// http://host[:port][/]. Throws cli::CommandLineError for anything else.
struct HostGiven {
  std::string host;
  std::optional<int> port;
};
HostGiven parseHost(std::string_view text);

const cli::ToolDoc& toolDoc();

}  // namespace zel::zelcall
