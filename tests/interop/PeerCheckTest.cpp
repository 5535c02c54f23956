// Whether the PHP peer can run, and what a test does when it cannot: skip outside CI, fail
// under CI=true, always saying what is missing and where it was looked for.
#include "PeerCheck.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Action = zelinterop::PeerVerdict::Action;

// A peer directory with a start script, and a directory for programs on PATH.
struct PeerCheck : ::testing::Test {
  zeltest::TempDir dir;
  fs::path peer = dir.path() / "peer";
  fs::path bin = dir.path() / "bin";
  void SetUp() override {
    fs::create_directories(peer);
    fs::create_directories(bin);
    dir.write("peer/start", "");
  }
  // A php on PATH that lists these modules for "php -m".
  void php(const std::string& modules) {
    const fs::path program = dir.write("bin/php", "#!/bin/sh\nprintf '[PHP Modules]\\n" + modules + "\\n'\n");
    fs::permissions(program, fs::perms::owner_all);
  }
};

TEST_F(PeerCheck, NamesWhatIsMissingAndWhere) {
  const fs::path nowhere = dir.path() / "no-such-peer";
  EXPECT_EQ(zelinterop::whyPeerCannotRun(nowhere, bin.string()),
            "the PHP kernel peer is absent: no " + (nowhere / "start").string() +
                " (configure with -DZEL_PHP_PEER_DIR=DIR, or set ZEL_PHP_PEER_DIR)");
  const std::string path = bin.string() + ":" + (dir.path() / "other").string();
  EXPECT_EQ(zelinterop::whyPeerCannotRun(peer, path),
            "php is not installed: none on PATH (" + path + "); scripts/setup installs php-cli and php-soap");
  php("Core\\njson");
  EXPECT_EQ(zelinterop::whyPeerCannotRun(peer, path),
            (bin / "php").string() + " has no soap extension (not among those php -m lists); install php-soap");
  php("Core\\nsoap\\njson");
  EXPECT_EQ(zelinterop::whyPeerCannotRun(peer, path), "");
}

TEST(PeerVerdict, SkipsOutsideCiAndFailsUnderIt) {
  const std::string why = "the PHP kernel peer is absent: no /x/start";
  const struct {
    const char* ci;  // null: unset
    Action action;
  } cases[] = {
      {nullptr, Action::Skip}, {"", Action::Skip},     {"false", Action::Skip}, {"0", Action::Skip},
      {"true", Action::Fail},  {"TRUE", Action::Fail}, {"1", Action::Fail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ci != nullptr ? c.ci : "unset");
    const zelinterop::PeerVerdict verdict = zelinterop::peerVerdict(why, c.ci);
    EXPECT_EQ(verdict.action, c.action);
    EXPECT_EQ(verdict.message, c.action == Action::Skip
                                   ? "skipped: " + why
                                   : "CI=" + std::string(c.ci) + ", so the interop tests must run, but " + why);
    // A peer that can run runs, whatever CI says.
    EXPECT_EQ(zelinterop::peerVerdict("", c.ci).action, Action::Run);
  }
}

}  // namespace
