// The test support itself: a runner that loses output, an environment that leaks, a port that
// is not free or a helper that lets a missing error pass would make other tests lie.
#include "ExpectError.h"
#include "FreePort.h"
#include "Process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zeltest {
namespace {

using namespace std::chrono_literals;

// Goes through /bin/sh so that a test can use redirections, several commands and variables in one
// string.
RunResult shell(const std::string& script, const RunOptions& options = {}) {
  return run({"/bin/sh", "-c", script}, options);
}

TEST(Process, KeepsBothStreamsApartAndTheExitCode) {
  const RunResult r = shell("printf 'to out'; printf 'to err' >&2; exit 3");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "to out");
  EXPECT_EQ(r.err, "to err");
}

// Both amounts exceed the usual 64 KiB pipe. A runner that waited for the exit before reading, or
// read one stream to its end before the other, would leave the child blocked in a write.
TEST(Process, CollectsMoreOutputThanAPipeHolds) {
  const RunResult r = shell("head -c 200000 /dev/zero; head -c 100000 /dev/zero >&2");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.size(), 200000u);
  EXPECT_EQ(r.err.size(), 100000u);
}

TEST(Process, SetsReplacesAndRemovesVariablesOnlyInTheChild) {
  ::setenv("ZELTEST_KEPT", "kept", 1);
  ::setenv("ZELTEST_REPLACED", "parent", 1);
  ::setenv("ZELTEST_REMOVED", "parent", 1);
  // The form ${NAME-unset} prints "unset" only for a variable that does not exist, not for an
  // empty one, so it tells removal from clearing. ZELTEST_NEW is set to nothing, hence the bare
  // bar at the end of the expected text.
  const RunResult r =
      shell(R"(printf '%s|%s|%s|%s' "$ZELTEST_KEPT" "$ZELTEST_REPLACED" "${ZELTEST_REMOVED-unset}" "$ZELTEST_NEW")",
            RunOptions().set("ZELTEST_REPLACED", "child").unset("ZELTEST_REMOVED").set("ZELTEST_NEW", ""));
  EXPECT_EQ(r.out, "kept|child|unset|");
  EXPECT_STREQ(std::getenv("ZELTEST_REPLACED"), "parent");
  EXPECT_STREQ(std::getenv("ZELTEST_REMOVED"), "parent");
  // The variables belong to the whole test process, so they are removed before other tests run.
  for (const char* name : {"ZELTEST_KEPT", "ZELTEST_REPLACED", "ZELTEST_REMOVED"}) ::unsetenv(name);
}

TEST(Process, FeedsTheInputAndEndsIt) {
  RunOptions options;
  options.input = "line one\nline two\n";
  EXPECT_EQ(run({"/bin/cat"}, options).out, "line one\nline two\n");
  // Without input, standard input is at its end at once: cat does not wait for the limit.
  options.input.clear();
  options.limit = 20s;
  const RunResult empty = run({"/bin/cat"}, options);
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(empty.out, "");
}

TEST(Process, ANewSessionLeadsItsOwnSession) {
  RunOptions options;
  options.newSession = true;
  // Field 6 of /proc/<pid>/stat is the session; the shell's name has no blank in it.
  const std::string script = R"(read -r _ _ _ _ _ sid _ < /proc/$$/stat; [ "$sid" = "$$" ])";
  // A session's id is the process id of its leader, and $$ is the shell's own process id, so
  // equality means that the shell leads.
  EXPECT_EQ(shell(script, options).exitCode, 0);
  // The counter-check: without the option the shell stays in the session it inherited, so the
  // comparison fails.
  EXPECT_NE(shell(script).exitCode, 0);
}

// The sleep of 30 s is far beyond the 200 ms limit. The result is -1, which no program can return
// as its own exit code.
TEST(Process, KillsAChildThatOutlivesTheLimit) {
  const RunResult r = run({"/bin/sleep", "30"}, 200ms);
  EXPECT_EQ(r.exitCode, -1);
}

// 127 is also what shells report for a command that is not found.
TEST(Process, AProgramThatCannotStartEndsWith127) { EXPECT_EQ(run({"/nonexistent/program"}).exitCode, 127); }

TEST(RunInChild, TheBodysExitCodeOutputAndEnvironmentStayInTheChild) {
  ::setenv("ZELTEST_CHILD", "parent", 1);
  // The body sees the variable as the options set it, and its own setenv must not reach the
  // parent, which is checked afterwards.
  const RunResult r = runInChild(
      [] {
        const char* v = std::getenv("ZELTEST_CHILD");
        std::printf("out:%s", v != nullptr ? v : "unset");
        std::fprintf(stderr, "err");
        ::setenv("ZELTEST_CHILD", "changed by the child", 1);
        return 7;
      },
      RunOptions().set("ZELTEST_CHILD", "child"));
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.out, "out:child");
  EXPECT_EQ(r.err, "err");
  EXPECT_STREQ(std::getenv("ZELTEST_CHILD"), "parent");
  ::unsetenv("ZELTEST_CHILD");
  EXPECT_EQ(
      runInChild([] { return std::getenv("ZELTEST_CHILD") == nullptr ? 0 : 1; }, RunOptions().unset("ZELTEST_CHILD"))
          .exitCode,
      0);
}

// An exception that went on past the child's body would unwind into a second copy of the test
// runner. It has to become exit code 125, with its message on standard error.
TEST(RunInChild, AnExceptionEndsTheChildAndNotTheTestRun) {
  const RunResult r = runInChild([]() -> int { throw std::runtime_error("out of the body"); });
  EXPECT_EQ(r.exitCode, 125);
  EXPECT_NE(r.err.find("out of the body"), std::string::npos) << r.err;
}

TEST(Child, ReadsLinesAndStopsTheProgram) {
  // exec replaces the shell with sleep, so the signal reaches sleep itself and no grandchild is
  // left behind.
  Child child({"/bin/sh", "-c", "echo first; echo second; exec sleep 30"}, true);
  EXPECT_EQ(child.readLine(10s), "first");
  EXPECT_EQ(child.readLine(10s), "second");
  EXPECT_TRUE(child.running());
  EXPECT_EQ(child.stop(SIGTERM), -1);  // sleep dies by the signal
  EXPECT_FALSE(child.running());
}

TEST(FreePort, NothingListensOnAFreePort) {
  const std::uint16_t port = freePort();
  EXPECT_NE(port, 0);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // errno is read before close(), which could overwrite it. A refusal shows that nothing listens,
  // where a timeout would not.
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(fd);
  EXPECT_FALSE(waitForPort(port, 50ms));
}

TEST(FreePort, AListenerIsReachableUntilClosed) {
  std::uint16_t port = 0;
  // The port goes in as 0 and comes back as the one the system chose.
  const net::Handle fd = listenOnLoopback(port);
  ASSERT_NE(fd, net::kNone);
  EXPECT_NE(port, 0);
  // Nothing accepts here: the system completes the connection from the listen backlog.
  EXPECT_TRUE(waitForPort(port, 5s));
  net::close(fd);
  EXPECT_FALSE(waitForPort(port, 50ms));
}

TEST(ExpectError, ReturnsTheErrorOfTheExpectedKind) {
  const auto e = expectError<std::out_of_range>([] { throw std::out_of_range("index 7"); });
  EXPECT_STREQ(e.what(), "index 7");
  // A kind is matched with what derives from it.
  const auto base = expectError<std::logic_error>([] { throw std::out_of_range("index 8"); });
  EXPECT_STREQ(base.what(), "index 8");
  expectError<std::out_of_range>([] { throw std::out_of_range("index 9"); }, testing::HasSubstr("x 9"));
  expectError<std::out_of_range>([] { throw std::out_of_range("index 9"); }, "index 9");
}

TEST(ExpectError, FailsWhenNothingIsThrown) {
  // The macro passes only if the statement produces exactly one non-fatal failure containing the
  // given text. MissingError is caught inside, so that it does not leave the statement.
  EXPECT_NONFATAL_FAILURE(
      {
        try {
          expectError<std::out_of_range>([] {});
        } catch (const MissingError&) {}
      },
      "the call succeeded");
}

// A wrong kind has two effects, both checked: a failure that quotes the exception's text, and the
// original exception passed on to the caller.
TEST(ExpectError, FailsOnAnotherKindAndLetsItGoOn) {
  bool passedOn = false;
  EXPECT_NONFATAL_FAILURE(
      {
        try {
          expectError<std::out_of_range>([] { throw std::invalid_argument("not a range"); });
        } catch (const std::invalid_argument&) {
          passedOn = true;
        }
      },
      "not a range");
  EXPECT_TRUE(passedOn);
}

TEST(ExpectError, FailsOnAnotherText) {
  // No try is needed, as a wrong text is only reported and nothing is thrown. The failure must
  // name the expected text, here "index 8", not just the actual one.
  EXPECT_NONFATAL_FAILURE(expectError<std::out_of_range>([] { throw std::out_of_range("index 7"); }, "index 8"),
                          "index 8");
  EXPECT_NONFATAL_FAILURE(
      expectError<std::out_of_range>([] { throw std::out_of_range("index 7"); }, testing::StartsWith("row")), "row");
}

}  // namespace
}  // namespace zeltest
