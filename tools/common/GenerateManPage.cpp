// Writes the man page of zelcall, zel-kernel-sim or zel-mqtt from its option table at build time.
#include "cli/ToolDoc.h"
#include "tools/sim/SimOptions.h"
#include "tools/zelcall/ZelcallOptions.h"
#include "tools/mqtt/MqttOptions.h"

#include "zel/Version.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view tool = argc == 2 ? argv[1] : "";
  if (tool == "zelcall")
    zel::cli::writeManPage(std::cout, zel::zelcall::toolDoc(), zel::kVersion);
  else if (tool == "zel-kernel-sim")
    zel::cli::writeManPage(std::cout, zel::sim::toolDoc(), zel::kVersion);
  else if (tool == "zel-mqtt")
    zel::cli::writeManPage(std::cout, zel::mqtt::toolDoc(), zel::kVersion);
  else {
    std::cerr << "usage: zel-tools-man zelcall|zel-kernel-sim|zel-mqtt\n";
    return 2;
  }
  return std::cout.good() ? 0 : 1;
}
