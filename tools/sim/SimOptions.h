// zel-kernel-sim's command line: its settings, the one option table (parsing, --help, man
// page) and the rest of its documentation.
#pragma once

#include "cli/CommandLine.h"
#include "cli/ExitCodes.h"
#include "cli/ToolDoc.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::sim {

// The simulator's exit codes, never renumbered, and what each means (--help and the man page
// read them from here).
enum Exit : int { kStopped = 0, kBadArguments = 2, kCannotListen = 3 };
inline constexpr cli::ExitMeaning<Exit> kExitMeanings[] = {
    {kStopped, "stopped by SIGINT or SIGTERM"},
    {kBadArguments, "bad arguments or data, or a password file that cannot be used"},
    {kCannotListen, "the address and port cannot be listened on"},
};

struct Settings {
  bool help = false;
  bool version = false;
  int port = 3773;  // where the command tool looks for a kernel by default
  std::string bind = "127.0.0.1";
  std::string logFile;
  std::string user;  // NAME:PASSWORD-FILE, empty for none
  std::string dataFile;
  bool sessions = true;  // false: every message session call answers a fault
};

// Reads the words after the program name. Throws cli::CommandLineError.
Settings parseCommandLine(std::span<char* const> words);

const cli::ToolDoc& toolDoc();

}  // namespace zel::sim
