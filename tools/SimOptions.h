// zel-kernel-sim's command line: its settings, the one option table (parsing, --help, man
// page) and the rest of its documentation.
#pragma once

#include "cli/CommandLine.h"
#include "cli/ToolDoc.h"

#include <span>
#include <string>
#include <vector>

namespace zel::sim {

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
