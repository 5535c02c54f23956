// Whole runs of ZELCommand.exe on a desktop, as a user sees them: the debug window of a run
// against a recording kernel, read back through the window API and closed by its close
// button; the error box of a run against a stopped kernel, closed by its OK button; the
// credentials dialog of a run against a kernel that asks for them, filled or cancelled. Each
// run's exit code is the one it has without a window.
#include "FakeKernel.h"
#include "ForeignWindows.h"
#include "FreePort.h"
#include "Process.h"
#include "TempDir.h"
#include "TestKernel.h"
#include "client/base/Base64.h"
#include "win32/CredentialDialog.h"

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

// The run in the background, so that the test can work its windows meanwhile. Its home has
// no .netrc, and it has no console: the dialog is the one credential source left.
std::future<RunResult> startTool(std::vector<std::string> args) {
  args.insert(args.begin(), ZELCOMMAND_BINARY);
  return std::async(std::launch::async, [args] {
    const zeltest::TempDir home;
    zeltest::RunOptions options;
    options.set("HOME", home.path().string()).set("USERPROFILE", home.path().string());
    options.limit = std::chrono::seconds(60);
    return zeltest::run(args, options);
  });
}

std::string versionAnswer() {
  return zeltest::soapResponse("GetKernelVersionResponse", "<return xsi:type=\"xsd:unsignedShort\">516</return>");
}

// With ZEL_WINDOW_PICTURES set to a folder (scripts/test-windows sets it), the test says that
// a window is ready for a picture by making NAME.ready there, and waits until the picture
// NAME.png is taken (the marker is gone again).
void offerForAPicture(const std::string& name) {
  const char* folder = std::getenv("ZEL_WINDOW_PICTURES");
  if (folder == nullptr || *folder == '\0') return;
  const std::filesystem::path marker = std::filesystem::path(folder) / (name + ".ready");
  if (std::FILE* f = std::fopen(marker.string().c_str(), "w"); f != nullptr) std::fclose(f);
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
  EXPECT_EQ(rows.rows(), (zeltest::win32::Rows{{L"Run", L"Hello", L"23456", L"Okay"},
                                               {L"Set", L"Kitchen", L"12345", L"Fail"},
                                               {L"Run", L"Nowhere", L"0", L"Fail"}}));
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

  offerForAPicture("debug-window");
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
  offerForAPicture("error-box");
  HWND ok = ::GetDlgItem(box, IDOK);
  ASSERT_NE(ok, nullptr);
  ::PostMessageW(ok, BM_CLICK, 0, 0);
  const RunResult result = run.get();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");  // the box took the place of the text on stderr
}

// A run against a kernel that asks for credentials once, then answers the probe; the test
// finds the run's credentials dialog.
class Win32CredentialsRun : public testing::Test {
 protected:
  void SetUp() override {
    kernel.reply(zeltest::Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\""));
    kernel.reply(zeltest::Reply::soap(versionAnswer()));
    run = startTool({"-Q", "-H", "127.0.0.1", "-P", std::to_string(kernel.port())});
    dialog = zeltest::win32::waitForWindow(L"#32770", L"ZELCommand");
    ASSERT_NE(dialog, nullptr) << "no credentials dialog; the run said: " << run.get().err;
  }

  [[nodiscard]] HWND field(int id) const { return ::GetDlgItem(dialog, id); }

  // Presses the button and waits for the run, which ends as a quiet run does: exit code 0.
  void press(int button) {
    ::PostMessageW(field(button), BM_CLICK, 0, 0);
    const RunResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.err;
  }

  zeltest::TestKernel kernel;
  std::future<RunResult> run;
  HWND dialog = nullptr;
};

TEST_F(Win32CredentialsRun, AsksOnceAndItsAnswerGoesToTheKernel) {
  const std::wstring port = std::to_wstring(kernel.port());
  EXPECT_EQ(textOf(field(zel::ui::win32::kQuestionId)),
            L"The server 127.0.0.1:" + port + L" (zel) asks for credentials.");
  HWND user = field(zel::ui::win32::kUserId);
  HWND password = field(zel::ui::win32::kPasswordId);
  ASSERT_NE(user, nullptr);
  ASSERT_NE(password, nullptr);
  EXPECT_NE(::GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD, 0);
  ::SendMessageW(user, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"admin"));
  ::SendMessageW(password, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"s3cr\u00e9t"));
  offerForAPicture("credentials-dialog");
  press(IDOK);
  const auto requests = kernel.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "");
  EXPECT_EQ(requests[1].header("Authorization"), "Basic " + zel::base64Encode("admin:s3cr\xc3\xa9t"));
}

TEST_F(Win32CredentialsRun, CancelledItEndsTheCallWithoutAnotherRequest) {
  press(IDCANCEL);
  EXPECT_EQ(kernel.requests().size(), 1u);
  EXPECT_EQ(zeltest::win32::waitForWindow(L"#32770", L"ZELCommand", std::chrono::milliseconds(0)), nullptr);
}

}  // namespace
