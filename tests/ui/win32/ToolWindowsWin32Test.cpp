// Whole runs of ZELCommand.exe on a desktop, as a user sees them: the debug window of a run
// against a recording kernel, read back through the window API and closed by its close
// button; the error box of a run against a stopped kernel, closed by its OK button. Each run's
// exit code is the one it has without a window.
#include "FakeKernel.h"
#include "ForeignWindows.h"
#include "FreePort.h"
#include "Process.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using zeltest::RunResult;
using zeltest::win32::ListViewReader;
using zeltest::win32::textOf;

// The run in the background, so that the test can work its windows meanwhile.
std::future<RunResult> startTool(std::vector<std::string> args) {
  args.insert(args.begin(), ZELCOMMAND_BINARY);
  return std::async(std::launch::async, [args] { return zeltest::run(args, std::chrono::seconds(60)); });
}

// With ZEL_WINDOW_PICTURE set (by scripts/test-windows), the test says that the window is
// ready for a picture by making that file, and waits until the picture is taken (the file is
// gone again).
void offerForAPicture() {
  const char* marker = std::getenv("ZEL_WINDOW_PICTURE");
  if (marker == nullptr || *marker == '\0') return;
  {
    std::FILE* f = std::fopen(marker, "w");
    if (f != nullptr) std::fclose(f);
  }
  for (int i = 0; i < 300 && std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST(Win32Run, TheDebugWindowShowsTheRunAndClosingItEndsTheRun) {
  zeltest::FakeKernel kernel;
  kernel.variables = {{12345, {"Kitchen", "vtBoolean", ""}}};
  kernel.scripts = {{23456, {"Hello", "Hello world"}}};
  kernel.refuseWrites = {12345};
  auto run = startTool({"-D", "-H", "127.0.0.1", "-P", std::to_string(kernel.port()), "-R", "Hello", "-S", "Kitchen",
                        "True", "-R", "Nowhere"});

  HWND window = zeltest::win32::waitForWindow(L"TFrmDebug", L"ZELCommand - Debug");
  ASSERT_NE(window, nullptr) << "no debug window; the run said: " << run.get().err;
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 422);
  EXPECT_EQ(client.bottom, 285);

  HWND list = ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
  HWND memo = ::FindWindowExW(window, nullptr, L"Edit", nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(memo, nullptr);
  const ListViewReader rows(list);
  ASSERT_EQ(rows.columnCount(), 4);
  EXPECT_EQ(rows.caption(0), L"Action");
  EXPECT_EQ(rows.caption(3), L"Found");
  ASSERT_EQ(rows.rowCount(), 3);
  const wchar_t* expected[3][4] = {{L"Run", L"Hello", L"23456", L"Okay"},
                                   {L"Set", L"Kitchen", L"12345", L"Fail"},
                                   {L"Run", L"Nowhere", L"0", L"Fail"}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(rows.cell(row, column), expected[row][column]) << row << "," << column;
    }
  }
  // The labels the show event and the operations filled.
  std::vector<std::wstring> labels;
  for (HWND child = ::FindWindowExW(window, nullptr, L"Static", nullptr); child != nullptr;
       child = ::FindWindowExW(window, child, L"Static", nullptr)) {
    labels.push_back(textOf(child));
  }
  const std::wstring port = std::to_wstring(kernel.port());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"127.0.0.1"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), port), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Good"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"2.04"), labels.end());

  // A click on the script's row shows its output.
  const RECT first = rows.rowRect(0);
  zeltest::win32::clickAt(list, {first.left + 20, (first.top + first.bottom) / 2});
  std::wstring shown;
  for (int i = 0; i < 200 && (shown = textOf(memo)).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(shown, L"Hello world");

  offerForAPicture();
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  const RunResult result = run.get();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");  // the window took the place of the text report
}

TEST(Win32Run, TheErrorBoxOfAFailedRunIsClosedByItsOkButton) {
  const std::string closedPort = std::to_string(zeltest::freePort());
  auto run = startTool({"-H", "127.0.0.1", "-P", closedPort, "-R", "Hello"});
  HWND box = zeltest::win32::waitForWindow(L"#32770", L"ZELCommand");
  ASSERT_NE(box, nullptr) << "no error box; the run said: " << run.get().err;
  std::wstring text;
  for (HWND child = ::FindWindowExW(box, nullptr, L"Static", nullptr); child != nullptr;
       child = ::FindWindowExW(box, child, L"Static", nullptr)) {
    text += textOf(child);
  }
  EXPECT_NE(text.find(L"The ZEL server does not respond."), std::wstring::npos) << testing::PrintToString(text);
  HWND ok = ::GetDlgItem(box, IDOK);
  ASSERT_NE(ok, nullptr);
  ::PostMessageW(ok, BM_CLICK, 0, 0);
  const RunResult result = run.get();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");  // the box took the place of the text on stderr
}

}  // namespace
