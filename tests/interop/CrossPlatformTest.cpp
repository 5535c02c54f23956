// The Windows programs against each other, the Linux ones and the PHP peer, over the loopback:
// the Windows zelcall and ZELCommand (under Wine) against the Windows and the Linux simulator
// and against the peer, and the Linux zelcall and ZELCommand against the Windows simulator.
// scripts/test-windows runs these with ZEL_WINDOWS_BUILD naming the Windows build and one
// wineserver kept for the run; without it they skip.
#include "PeerCheck.h"
#include "PhpPeer.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::json;
using zeltest::RunResult;

std::string windowsBuild() {
  const char* dir = std::getenv("ZEL_WINDOWS_BUILD");
  return dir == nullptr ? "" : dir;
}

// A Windows program's C runtime ends its lines with CRLF.
std::string withoutCarriageReturns(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// No display: the boxes take their text forms on every system.
zeltest::RunOptions headless() {
  zeltest::RunOptions options;
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.setEnv = {"LC_ALL=C.UTF-8", "WINEDEBUG=-all"};
  options.limit = std::chrono::seconds(60);
  return options;
}

RunResult runWindows(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/wine", windowsBuild() + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = zeltest::run(argv, headless());
  r.out = withoutCarriageReturns(r.out);
  r.err = withoutCarriageReturns(r.err);
  return r;
}

std::vector<Json> logLines(const std::filesystem::path& file) {
  std::vector<Json> lines;
  std::istringstream in(zeltest::readFile(file));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line != "\r") lines.push_back(Json::parse(line));
  return lines;
}

class CrossPlatform : public testing::Test {
 protected:
  void SetUp() override {
    if (windowsBuild().empty())
      GTEST_SKIP() << "ZEL_WINDOWS_BUILD names no Windows build (scripts/test-windows sets it)";
  }
  zeltest::TempDir dir_;
};

// The typical run of each tool, as a batch file beside the kernel makes it.
void expectTypicalRuns(const std::function<RunResult(const std::string&, std::vector<std::string>)>& tool,
                       std::uint16_t port, const std::filesystem::path& log) {
  const std::string p = std::to_string(port);
  RunResult r = tool("zelcall", {"-P", p, "IZELSimpleKernel", "GetKernelVersion"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"result\":516}\n");
  r = tool("zelcall", {"-P", p, "IZELVariableManager", "WriteVariableString", "VariableID=12348",
                       "VarValue=\"Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD\""});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = tool("ZELCommand", {"-P", p, "-Q", "-S", "Kitchen", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  const std::vector<Json> lines = logLines(log);
  ASSERT_GE(lines.size(), 3u);
  // zelcall's UTF-8 reaches the kernel whole, whatever the system's code page.
  bool wroteString = false;
  bool wroteBoolean = false;
  for (const Json& line : lines) {
    if (line["operation"] == "WriteVariableString")
      wroteString = line["args"]["VarValue"] == "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD";
    if (line["operation"] == "WriteVariableBoolean")
      wroteBoolean = line["args"]["VariableID"] == 12345 && line["args"]["VarValue"] == true;
  }
  EXPECT_TRUE(wroteString) << zeltest::readFile(log);
  EXPECT_TRUE(wroteBoolean) << zeltest::readFile(log);
}

RunResult runWindowsTool(const std::string& tool, std::vector<std::string> args) {
  return runWindows(tool == "zelcall" ? "tools/zelcall.exe" : "front/ZELCommand.exe", args);
}

RunResult runLinuxTool(const std::string& tool, std::vector<std::string> args) {
  std::vector<std::string> argv{tool == "zelcall" ? ZELCALL : ZELCOMMAND};
  argv.insert(argv.end(), args.begin(), args.end());
  return zeltest::run(argv, headless());
}

// The Windows simulator under Wine, on a port of its own choosing, logging to the file.
class WindowsSimulator {
 public:
  explicit WindowsSimulator(const std::filesystem::path& log)
      : child_({"/usr/bin/wine", windowsBuild() + "/tools/zel-kernel-sim.exe", "--port", "0", "--log", log.string()},
               true) {
    const std::string line = child_.readLine(std::chrono::seconds(60));
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) throw std::runtime_error("the Windows simulator did not start: '" + line + "'");
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
  }
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  zeltest::Child child_;
  std::uint16_t port_ = 0;
};

TEST_F(CrossPlatform, WindowsToolsAgainstTheLinuxSimulator) {
  const auto log = dir_.path() / "calls.jsonl";
  const zeltools::Simulator sim({"--log", log.string()});
  expectTypicalRuns(runWindowsTool, sim.port(), log);
}

// zelcall.exe watch sees a write by another client to the Linux simulator, and ends after it.
TEST_F(CrossPlatform, WindowsWatchAgainstTheLinuxSimulator) {
  const auto log = dir_.path() / "calls.jsonl";
  const zeltools::Simulator sim({"--log", log.string()});
  const std::string p = std::to_string(sim.port());
  auto watching = std::async(std::launch::async, [&] {
    return runWindows("tools/zelcall.exe", {"-P", p, "watch", "--count", "1", "--json", "--max-wait", "60", "Counter"});
  });
  const auto started = [&] {
    for (const Json& line : logLines(log))
      if (line["operation"] == "StartSession") return true;
    return false;
  };
  for (const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !started() && std::chrono::steady_clock::now() < limit;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(started()) << zeltest::readFile(log);
  EXPECT_EQ(runLinuxTool("zelcall", {"-P", p, "set", "Counter", "5"}).exitCode, 0);
  const RunResult r = watching.get();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const Json line = Json::parse(r.out);
  EXPECT_EQ(line["name"], "Counter");
  EXPECT_EQ(line["value"], 5);
  EXPECT_EQ(line["changed"], true);
}

TEST_F(CrossPlatform, WindowsToolsAgainstTheWindowsSimulator) {
  const auto log = dir_.path() / "calls.jsonl";
  const WindowsSimulator sim(log);
  expectTypicalRuns(runWindowsTool, sim.port(), log);
}

TEST_F(CrossPlatform, LinuxToolsAgainstTheWindowsSimulator) {
  const auto log = dir_.path() / "calls.jsonl";
  const WindowsSimulator sim(log);
  expectTypicalRuns(runLinuxTool, sim.port(), log);
}

// The PHP peer answers on PHP's own SOAP stack: the Windows tools must read it as the Linux
// ones do.
TEST_F(CrossPlatform, WindowsToolsAgainstThePhpPeer) {
  const zelinterop::PeerVerdict verdict = zelinterop::peerVerdict();
  if (verdict.action == zelinterop::PeerVerdict::Action::Fail) FAIL() << verdict.message;
  if (verdict.action == zelinterop::PeerVerdict::Action::Skip) GTEST_SKIP() << verdict.message;
  zelinterop::PhpPeer peer(R"({"version": 516, "kernel_dir": "C:\\ZEL\\",
    "variables": [{"id": 12345, "name": "Kitchen", "type": "vtBoolean", "value": false}],
    "scripts": [{"id": 23456, "name": "Hello", "output": "Hello <world> & \u00fc"}],
    "faults": {"write": [], "execute": []}})");
  const std::string p = std::to_string(peer.port());
  RunResult r = runWindows("tools/zelcall.exe", {"-P", p, "IZELSimpleKernel", "GetKernelVersion"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"result\":516}\n");
  r = runWindows("front/ZELCommand.exe", {"-P", p, "-D", "-S", "Kitchen", "1", "-R", "Hello"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Set\tKitchen\t12345\tOkay\t\n"), std::string::npos) << r.out;
  // The script's output in the ANSI code page of the C.UTF-8 locale under Wine (1252).
  EXPECT_NE(r.out.find("Run\tHello\t23456\tOkay\tHello <world> & \xFC\n"), std::string::npos) << r.out;
  bool wrote = false;
  for (const Json& call : peer.calls())
    if (call["operation"] == "WriteVariableBoolean") wrote = call["args"]["VarValue"] == true;
  EXPECT_TRUE(wrote);
}

}  // namespace
