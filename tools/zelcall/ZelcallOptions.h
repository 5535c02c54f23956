// zelcall's command line: its settings, the one option table (parsing, --help, man page,
// completion) and the rest of its documentation.
#pragma once

#include "cli/CommandLine.h"
#include "cli/ToolDoc.h"
#include "tools/common/KernelAddress.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::zelcall {

enum class Mode { Call, Help, Version, List, Describe, Completion };

struct Settings : tools::KernelAddress {
  Mode mode = Mode::Call;
  std::string_view modeOption;  // the option that chose the mode, for messages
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
  bool json = false;    // get, watch: a JSON object per variable
  bool noWait = false;  // run: do not wait for the script
  // watch and wait
  bool initial = false;                               // watch: the present values first
  std::optional<long> count;                          // watch: end after so many changes
  std::optional<std::chrono::milliseconds> maxWait;   // end with kTimeLimit after this long
  std::optional<std::chrono::milliseconds> poll;      // poll the variables this often, no session
  std::optional<std::chrono::milliseconds> interval;  // fetch the session this often
  bool noReconnect = false;                           // an outage ends the watch
  // The options given that belong to some verbs only, for the check that the verb is one of them.
  std::vector<const cli::OptionDoc*> scopedGiven;
};

std::span<const cli::OptionDoc> optionDocs();

// Reads the words after the program name: the settings, and the operands in `operands`.
// Throws cli::CommandLineError.
Settings parseCommandLine(std::span<char* const> words, std::vector<std::string>& operands);

// Whether the words ask for --json-errors, for a command line that does not parse: its error
// goes out as JSON when the option stands among the words (before a lone "--").
bool asksForJsonErrors(std::span<char* const> words);

// The kernel's address as -H, -P, ZEL_HOST and ZEL_PORT give it: tools/common/KernelAddress.h.
using tools::HostGiven;
using tools::parseHost;
using tools::parsePort;
using tools::resolveTarget;
using tools::Target;

const cli::ToolDoc& toolDoc();

}  // namespace zel::zelcall
