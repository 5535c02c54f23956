// The report calls as the front end makes them, in processes without a display: text on the
// standard streams, and no Qt library mapped.
#include "Report.h"

#include "Process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace zel::ui {
namespace {

using zeltest::runInChild;
using zeltest::RunOptions;

// One variable is unset and the other empty, so both forms of "no display" are in play at once.
const RunOptions kHeadless = RunOptions().unset("DISPLAY").set("WAYLAND_DISPLAY", "");
constexpr int kQtWasMapped = 3;

// The rows cover a message with line breaks, an empty message, and an action that was not found
// and has ID 0.
DebugReport reportWithMultiLineOutput() {
  auto list = std::make_shared<TDebugList>();
  list->push_back({"Run", "Report", 10001, true, "Temperature: 21\nHumidity: 40\n"});
  list->push_back({"Set", "Lamp", 65535, true, ""});
  list->push_back({"Run", "nosuch", 0, false, "Script not found."});
  return {"127.0.0.1", 3773, "1234", true, list};
}

// Whether a Qt library is mapped into the calling process.
bool qtMapped() {
  // Each line of this Linux file describes one mapping, with the path of the library behind it. If
  // the file cannot be opened, the loop does not run and the answer is false.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libQt6") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Has to be given a check made inside the child and after the call under test, since libraries
// loaded there do not show up in the parent's map.
int exitCodeFor(bool qtWasMapped) { return qtWasMapped ? kQtWasMapped : 0; }

TEST(HeadlessReportTest, DebugWindowBecomesTheTextReportOnStdout) {
  const auto result = runInChild(
      [] {
        showDebugWindow(reportWithMultiLineOutput());
        return exitCodeFor(qtMapped());
      },
      kHeadless);
  EXPECT_EQ(result.exitCode, 0) << "Qt was mapped";
  // Line breaks inside a message are written as a backslash and an n, so every action stays on one
  // line. The version "1234" is printed as 12.34.
  EXPECT_EQ(result.out,
            "ZELCommand - Debug\n"
            "Host: 127.0.0.1\n"
            "Port: 3773\n"
            "State: Good\n"
            "ZEL Kernel: 12.34\n"
            "Action\tParameter\tID\tFound\tMessage\n"
            "Run\tReport\t10001\tOkay\tTemperature: 21\\nHumidity: 40\\n\n"
            "Set\tLamp\t65535\tOkay\t\n"
            "Run\tnosuch\t0\tFail\tScript not found.\n");
  EXPECT_EQ(result.err, "");
}

struct BoxCase {
  const char* name;
  std::function<void()> show;
  const char* stderrText;
};

class HeadlessBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(HeadlessBoxTest, BoxBecomesOneLineOnStderr) {
  const auto result = runInChild(
      [this] {
        GetParam().show();
        return exitCodeFor(qtMapped());
      },
      kHeadless);
  EXPECT_EQ(result.exitCode, 0) << "Qt was mapped";
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, GetParam().stderrText);
}

// The first field of each case becomes part of the test's name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Boxes, HeadlessBoxTest,
    testing::Values(BoxCase{"ErrorBox", [] { showErrorBox("The ZEL server does not respond."); },
                            "The ZEL server does not respond.\n"},
                    BoxCase{"ErrorBoxWithScriptOutput", [] { showErrorBox("line 1\nline 2"); }, "line 1\nline 2\n"},
                    BoxCase{"FatalError",
                            [] { showFatalError("ConversionError", "'80x' is not a valid integer value"); },
                            "ConversionError: '80x' is not a valid integer value\n"}),
    [](const testing::TestParamInfo<BoxCase>& param) { return param.param.name; });

TEST(HeadlessReportTest, RunThatShowsNothingMapsNoQt) {
  // Checks the test process itself first: with Qt already mapped here, the exit codes of the other
  // tests would say nothing about the calls they make.
  EXPECT_FALSE(qtMapped());
  const auto result = runInChild([] { return exitCodeFor(qtMapped()); }, kHeadless);
  EXPECT_EQ(result.exitCode, 0);
}

#ifdef ZEL_UI_TEST_HAVE_PLUGIN
// A display that is named but does not answer: the plugin is asked, declines to start Qt
// (whose platform plugin would end the process), and the text form follows.
TEST(HeadlessReportTest, UnreachableDisplayFallsBackToTextThroughThePlugin) {
  const RunOptions deadDisplay =
      RunOptions().set("DISPLAY", ":65003").unset("WAYLAND_DISPLAY").unset("QT_QPA_PLATFORM");
  const auto debug = runInChild(
      [] {
        // The null list gives a report that ends after the column headings, and "0000" is printed
        // as 0.00.
        showDebugWindow({"kernel", -1, "0000", false, nullptr});
        return exitCodeFor(qtMapped());
      },
      deadDisplay);
  // Here the code 3 is the wanted result: it shows that the plugin brought Qt in, although the
  // report still came out as text.
  EXPECT_EQ(debug.exitCode, kQtWasMapped) << "the plugin was not loaded";
  EXPECT_EQ(debug.out,
            "ZELCommand - Debug\nHost: kernel\nPort: -1\nState: Failed\nZEL Kernel: 0.00\n"
            "Action\tParameter\tID\tFound\tMessage\n");

  // Both boxes are shown in one child, so the second must still reach stderr after the first has
  // fallen back to text.
  const auto box = runInChild(
      [] {
        showErrorBox("Script not found.");
        showFatalError("TransportError", "Connection refused");
        return 0;
      },
      deadDisplay);
  EXPECT_EQ(box.exitCode, 0);
  EXPECT_EQ(box.out, "");
  EXPECT_EQ(box.err, "Script not found.\nTransportError: Connection refused\n");
}
#endif

}  // namespace
}  // namespace zel::ui
