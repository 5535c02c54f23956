// Qt's own messages never reach stderr in a run (the tool writes no log); a developer keeps
// them with ZEL_QT_MESSAGES. Each case starts Qt in a child of its own, under the offscreen
// platform, with a runtime directory that Qt warns about while it starts.
#include "GuiStart.h"
#include "QtMessages.h"

#include "Process.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace zel::ui {
namespace {

// A runtime directory that others may read: Qt says so on stderr when it starts.
class OpenRuntimeDirectory {
 public:
  OpenRuntimeDirectory() {
    if (::mkdtemp(path_.data()) == nullptr || ::chmod(path_.c_str(), 0755) != 0) {
      throw std::runtime_error("cannot make a runtime directory");
    }
  }
  OpenRuntimeDirectory(const OpenRuntimeDirectory&) = delete;
  OpenRuntimeDirectory& operator=(const OpenRuntimeDirectory&) = delete;
  ~OpenRuntimeDirectory() { ::rmdir(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_ = "/tmp/zel-ui-runtime-XXXXXX";
};

constexpr const char* kQtsWarning = "wrong permissions on runtime directory";

struct Setting {
  std::optional<std::string> value;  // of ZEL_QT_MESSAGES; nothing: unset
  bool shown;
};

class QtMessages : public testing::TestWithParam<Setting> {};

TEST_P(QtMessages, ReachStderrOnlyWhenAsked) {
  const OpenRuntimeDirectory runtime;
  auto environment = zeltest::RunOptions().set("QT_QPA_PLATFORM", "offscreen").set("XDG_RUNTIME_DIR", runtime.path());
  if (GetParam().value) {
    environment.set(kQtMessagesVariable, *GetParam().value);
  } else {
    environment.unset(kQtMessagesVariable);
  }
  const auto result = zeltest::runInChild(
      [] {
        if (!startGui()) {
          return 2;
        }
        qWarning("a warning after the start");
        return 0;
      },
      environment);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  if (GetParam().shown) {
    EXPECT_NE(result.err.find(kQtsWarning), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("a warning after the start"), std::string::npos) << result.err;
  } else {
    EXPECT_EQ(result.err, "");
  }
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Settings, QtMessages,
                         testing::Values(Setting{std::nullopt, false}, Setting{"", false}, Setting{"0", false},
                                         Setting{"1", true}, Setting{"yes", true}));

// A fatal message still goes out: the process ends with it.
TEST(QtMessagesFatal, StillExplainsTheEnd) {
  const auto result = zeltest::runInChild(
      [] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (!startGui()) {
          return 2;
        }
        qFatal("the window cannot go on");
      },
      zeltest::RunOptions().set("QT_QPA_PLATFORM", "offscreen").unset(kQtMessagesVariable));
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("the window cannot go on"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zel::ui
