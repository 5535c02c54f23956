// zel-mqtt's command line and configuration file: its settings, the one option table (parsing,
// --help, man page) and the rest of its documentation.
#pragma once

#include "BrokerUrl.h"
#include "cli/CommandLine.h"
#include "cli/ExitCodes.h"
#include "cli/ToolDoc.h"
#include "tools/common/KernelAddress.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zel::mqtt {

// The bridge's exit codes, never renumbered, and what each means (--help and the man page read
// them from here).
enum Exit : int { kStopped = 0, kBadArguments = 2, kRefused = 3 };
inline constexpr cli::ExitMeaning<Exit> kExitMeanings[] = {
    {kStopped, "stopped by SIGTERM or SIGINT, offline published"},
    {kBadArguments, "bad arguments or configuration, or a password file that cannot be read"},
    {kRefused, "the broker refused the credentials, or a TLS setting cannot be used"},
};

// The kernel as zelcall takes it: host, port, user and time-outs.
struct KernelSettings : tools::KernelAddress {
  std::optional<std::string> user;
  std::optional<std::chrono::milliseconds> timeout;
};

struct Settings {
  bool help = false;
  bool version = false;
  KernelSettings kernel;
  BrokerUrl broker = {false, "127.0.0.1", 1883};
  bool mqtt5 = false;
  std::string brokerUser;
  std::string brokerPasswordFile;
  std::string caFile;
  std::string clientId;
  std::string base = "zel";
  std::string discoveryPrefix = "homeassistant";
  bool discovery = true;
  std::string kernelId;  // empty: from the kernel's host and port
  std::string category;  // empty: no category limits the variables
  std::vector<std::string> variables;
  std::vector<std::string> readOnly;
  bool json = false;
  std::optional<std::chrono::milliseconds> poll;  // the polling fallback, every so often
  std::chrono::milliseconds rescan{60000};        // how often the variable list is read again
  bool verbose = false;
  std::string configFile;
};

// Reads the words after the program name; with --config, the file's options first and the
// command line's after them (so the command line wins). Throws cli::CommandLineError.
Settings parseCommandLine(std::span<char* const> words);

// The words of a configuration file: each line an option as on the command line, with or
// without its leading dashes, its value after a blank ("broker mqtt://hub:1883"); blank lines
// and lines starting with # are skipped. Throws cli::CommandLineError naming the line.
std::vector<std::string> configWords(std::string_view text, std::string_view fileName);

// The kernel's identifier for unique IDs when none is given: "zel_" and the host and port
// with anything but letters and digits as "_".
std::string defaultKernelId(std::string_view host, int port);

const cli::ToolDoc& toolDoc();

}  // namespace zel::mqtt
