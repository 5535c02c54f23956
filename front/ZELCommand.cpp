// ZELCommand: acts on a running ZEL kernel from the command line. Reads the options, probes
// the kernel, runs each -RUN and -SET in order, and reports.
#include "Actions.h"
#include "CommandLineWords.h"
#include "DialogCredentials.h"
#include "Options.h"
#include "RegionalSettings.h"
#include "RunState.h"
#include "api/UZELRio.h"
#include "api/UZELSimpleKernel.h"
#include "client/base/Errors.h"
#include "client/sys/ConsoleText.h"
#include "ui/Report.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace zel::front {
namespace {

// The probe's 30 s are its whole time, however slowly an answer arrives.
constexpr std::chrono::milliseconds kProbeTime{30'000};

void probe(RunState& run) {
  TZELRio& rio = run.Kernel->GetSimpleKernel()->Rio();
  const Timeouts before = rio.timeouts();
  Timeouts whole = before;
  whole.total = kProbeTime;
  rio.setTimeouts(whole);
  try {
    const std::uint16_t version = run.Kernel->GetSimpleKernel()->GetKernelVersion();
    static constexpr char kHex[] = "0123456789ABCDEF";
    run.KernelVersion = {kHex[(version >> 12) & 15], kHex[(version >> 8) & 15], kHex[(version >> 4) & 15],
                         kHex[version & 15]};
  } catch (...) {
    run.LastMessage = "The ZEL server does not respond.";
    run.KernelVersion = "0000";
    run.Connected = false;
  }
  rio.setTimeouts(before);
}

void report(const RunState& run) {
  if (run.DebugMode) {
    ui::DebugReport r;
    r.host = Host;
    r.port = Port;
    r.kernelVersion = run.KernelVersion;
    r.connected = run.Connected;
    r.list = run.DebugList;
    ui::showDebugWindow(r);
  } else if (!run.QuietMode && !run.LastMessage.empty()) {
    ui::showErrorBox(run.LastMessage);
  }
}

int run(int argc, char** argv) {
  RunState run;  // a fresh state: no records, no modes, no message
  run.decimalSeparator = decimalSeparator();
  run.words = commandLineWords(argc, argv, run.codeset);
  Host = "127.0.0.1";
  Port = 3773;

  readOptions(run, 1);
  run.Connected = true;
  setDefaultCredentialPrompt(toolPrompt());  // before the facade: its connections take it
  run.Kernel = std::make_shared<TZELKernel>();
  probe(run);
  if (run.Connected) readOptions(run, 2);
  report(run);
  return 0;
}

}  // namespace
}  // namespace zel::front

int main(int argc, char** argv) {
  // --help and --version write fixed ASCII text, the same in every codeset: they answer before
  // the locale is read, which costs more than the rest of their start.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help") {
      zel::front::printUsage(stdout);
      return 0;
    }
    if (only == "--version") {
      zel::writeText(stdout, "ZELCommand " + std::string(zel::front::version()) + "\n", zel::TextEncoding::Locale);
      return 0;
    }
  }
  zel::front::adoptRegionalSettings();
  const zel::front::Codeset codeset;
  try {
    return zel::front::run(argc, argv);
  } catch (const zel::Error& e) {
    zel::ui::showFatalError(e.kind(), codeset.fromUtf8(e.what()));
  } catch (const std::exception& e) {
    zel::ui::showFatalError("Exception", codeset.fromUtf8(e.what()));
  } catch (...) {
    zel::ui::showFatalError("Exception", "Unknown error");
  }
  return 1;
}
