// Runs against a kernel behind HTTP authentication, with HOME pointed at a directory of the
// test's own: zelcall and ZELCommand with no terminal (a new session), and ZELCommand on a
// pseudo-terminal that a user answers.
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using zeltest::RunOptions;
using zeltest::RunResult;

class UnattendedCredentials : public ::testing::Test {
 protected:
  UnattendedCredentials()
      : passwordFile_(makePasswordFile(dir_)),
        sim_({"--user", "admin:" + passwordFile_, "--log", (dir_.path() / "calls.jsonl").string()}) {
    std::filesystem::create_directory(home());
  }

  static std::string makePasswordFile(const zeltest::TempDir& dir) {
    const auto file = dir.write("password", kPassword + "\n");
    ::chmod(file.c_str(), 0600);
    return file.string();
  }

  [[nodiscard]] std::filesystem::path home() const { return dir_.path() / "home"; }
  void netrc(const std::string& text, mode_t mode) const {
    const auto file = dir_.write("home/.netrc", text);
    ::chmod(file.c_str(), mode);
  }
  [[nodiscard]] RunOptions unattended() const {
    RunOptions o;
    o.newSession = true;
    o.setEnv = {"HOME=" + home().string()};
    o.unsetEnv = {"ZEL_HOST", "ZEL_PORT", "DISPLAY", "WAYLAND_DISPLAY", "http_proxy", "HTTP_PROXY"};
    return o;
  }
  RunResult zelcall(std::vector<std::string> options) const {
    std::vector<std::string> argv{ZELCALL, "-P", std::to_string(sim_.port())};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"IZELSimpleKernel", "GetKernelVersion"});
    return zeltest::run(argv, unattended());
  }
  [[nodiscard]] std::size_t calls() const {
    const std::string log = zeltest::readFile(dir_.path() / "calls.jsonl");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  }

  static inline const std::string kPassword = "pass word\"7";
  static inline const std::string kNetrc =
      "machine example.org login x password y\n"
      "machine 127.0.0.1 login admin password \"pass word\\\"7\"\n";
  zeltest::TempDir dir_;
  std::string passwordFile_;
  zeltools::Simulator sim_;
};

TEST_F(UnattendedCredentials, ZelcallTakesThemFromNetrc) {
  netrc(kNetrc, 0600);
  const RunResult r = zelcall({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"result\":516}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(calls(), 1u);
}

TEST_F(UnattendedCredentials, ZelcallTakesTheDefaultEntry) {
  netrc("machine example.org login x password y\ndefault login admin password \"pass word\\\"7\"\n", 0600);
  const RunResult r = zelcall({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"result\":516}\n");
}

TEST_F(UnattendedCredentials, WithoutNetrcTheCallIsCancelled) {
  const RunResult r = zelcall({});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "zelcall: the server asks for credentials and none were given (on a terminal, in ~/.netrc, or by --user "
            "NAME): Operation cancelled\n");
  EXPECT_EQ(calls(), 0u);
}

TEST_F(UnattendedCredentials, NetrcOthersCanReadIsRefusedWithAMessage) {
  netrc(kNetrc, 0644);
  const RunResult r = zelcall({});
  EXPECT_EQ(r.exitCode, 3);
  const std::string file = (home() / ".netrc").string();
  EXPECT_EQ(r.err, "zelcall: " + file + " can be read by others than its owner, so it is not used (chmod 600 " + file +
                       ")\nzelcall: the server asks for credentials and none were given (on a terminal, in "
                       "~/.netrc, or by --user NAME): Operation cancelled\n");
  EXPECT_EQ(r.err.find("pass word"), std::string::npos);
}

// --user NAME: only the entry with that login; the password never on the command line.
TEST_F(UnattendedCredentials, UserPicksTheEntryWithItsLogin) {
  netrc("machine 127.0.0.1 login other password wrong\n" + kNetrc, 0600);
  RunResult r = zelcall({"--user", "admin"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = zelcall({"--user", "nobody"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err,
            "zelcall: the server asks for credentials and no password was given (on a terminal, or in ~/.netrc): "
            "Operation cancelled\n");
  r = zelcall({"--user", "admin:pass"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("zelcall: --user takes a NAME only; the password comes from the terminal or ~/.netrc\n", 0), 0u)
      << r.err;
}

TEST_F(UnattendedCredentials, TraceShowsBothExchangesWithTheCredentialsMasked) {
  netrc(kNetrc, 0600);
  for (const char* option : {"-v", "--trace"}) {
    const RunResult r = zelcall({option});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "{\"result\":516}\n") << "the trace goes to stderr only";
    const std::string& t = r.err;
    const std::size_t firstRequest = t.find("> POST /soap/IZELSimpleKernel HTTP/1.1\n");
    const std::size_t challenge = t.find("< HTTP/1.1 401 Unauthorized\n");
    const std::size_t secondRequest = t.find("> POST /soap/IZELSimpleKernel HTTP/1.1\n", challenge);
    const std::size_t masked = t.find("\n> Authorization: ***\n");
    const std::size_t answer = t.find("< HTTP/1.1 200 OK\n");
    const std::size_t result = t.find(">516</return>");
    ASSERT_NE(firstRequest, std::string::npos) << t;
    ASSERT_NE(challenge, std::string::npos) << t;
    ASSERT_NE(secondRequest, std::string::npos) << t;
    EXPECT_LT(firstRequest, challenge);
    EXPECT_LT(secondRequest, masked);
    EXPECT_LT(masked, answer);
    EXPECT_LT(answer, result);
    EXPECT_NE(t.find("<NS1:GetKernelVersion xmlns:NS1=\"urn:UZELTypes-IZELSimpleKernel\"/>"), std::string::npos);
    EXPECT_NE(t.find("< WWW-Authenticate: Basic realm=\"zel-kernel-sim\"\n"), std::string::npos);
    EXPECT_EQ(t.find("pass word"), std::string::npos);
    EXPECT_EQ(t.find("Basic YWRt"), std::string::npos) << "admin:... in Base64";
    EXPECT_TRUE(t.ends_with("</SOAP-ENV:Envelope>\n")) << t;
  }
}

// The tool itself, from cron or a desktop shortcut without a display: ~/.netrc lets it reach
// the kernel; without it the probe fails as before.
TEST_F(UnattendedCredentials, ZelcommandReachesTheKernelWithNetrc) {
  const std::vector<std::string> argv{ZELCOMMAND, "-P", std::to_string(sim_.port()), "-D"};
  RunResult r = zeltest::run(argv, unattended());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("State: Failed"), std::string::npos) << r.out;
  EXPECT_EQ(calls(), 0u);

  netrc(kNetrc, 0600);
  r = zeltest::run(argv, unattended());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("State: Good"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ZEL Kernel: 2.04"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(calls(), 1u);
}

// On a terminal: a run whose calls go over four connections (one per service) asks once, and
// not at all when ~/.netrc has the entry.
class TerminalCredentials : public UnattendedCredentials {
 protected:
  [[nodiscard]] RunResult zelcommandOnTerminal(const std::string& password) const {
    const std::vector<std::string> argv{ZELCOMMAND, "-P",   std::to_string(sim_.port()), "-Q", "-S", "Kitchen", "1",
                                        "-R",       "23456"};
    RunOptions o = unattended();
    o.newSession = false;  // runOnTerminal makes the session with its terminal
    return zeltest::runOnTerminal(argv, {{"User name: ", "admin\n"}, {"Password: ", password + "\n"}}, o);
  }
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  static constexpr std::size_t kCallsOfTheRun = 7;  // probe, four for -S, two for -R
};

TEST_F(TerminalCredentials, AskedOnceForEveryConnectionOfTheRun) {
  const RunResult r = zelcommandOnTerminal(kPassword);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(count(r.out, "User name: "), 1u) << r.out;
  EXPECT_EQ(count(r.out, "Password: "), 1u) << r.out;
  EXPECT_EQ(r.out.find("pass word"), std::string::npos) << "the password is not echoed";
  EXPECT_EQ(calls(), kCallsOfTheRun);
}

TEST_F(TerminalCredentials, NetrcFirstSoNothingIsAsked) {
  netrc(kNetrc, 0600);
  const RunResult r = zelcommandOnTerminal(kPassword);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out.find("User name: "), std::string::npos) << r.out;
  EXPECT_EQ(calls(), kCallsOfTheRun);
}

// zelcall takes the library's own list of sources (ZELCommand builds its own): ~/.netrc before
// the terminal, with a user name given beforehand or without. Asked on the terminal only where
// ~/.netrc has no entry; whoever types there answers with the right credentials, so only the
// prompts on the terminal tell which source was used.
TEST_F(TerminalCredentials, ZelcallTakesNetrcBeforeTheTerminal) {
  struct Case {
    const char* name;
    bool withNetrc;
    std::vector<std::string> options;
    std::size_t userPrompts, passwordPrompts;
  };
  const Case cases[] = {
      {"~/.netrc, no user given", true, {}, 0, 0},
      {"~/.netrc, --user admin", true, {"--user", "admin"}, 0, 0},
      {"no ~/.netrc, no user given", false, {}, 1, 1},
      {"no ~/.netrc, --user admin", false, {"--user", "admin"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(home() / ".netrc");
    if (c.withNetrc) netrc(kNetrc, 0600);
    const std::size_t callsBefore = calls();
    std::vector<std::string> argv{ZELCALL, "-P", std::to_string(sim_.port())};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"IZELSimpleKernel", "GetKernelVersion"});
    RunOptions o = unattended();
    o.newSession = false;  // runOnTerminal makes the session with its terminal
    const RunResult r = zeltest::runOnTerminal(argv, {{"User name: ", "admin\n"}, {"Password: ", kPassword + "\n"}}, o);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(count(r.out, "User name: "), c.userPrompts) << r.out;
    EXPECT_EQ(count(r.out, "Password: "), c.passwordPrompts) << r.out;
    EXPECT_NE(r.out.find("{\"result\":516}"), std::string::npos) << r.out;
    EXPECT_EQ(calls() - callsBefore, 1u);
  }
}

// A wrong password: asked again after each refusal, three rounds in the whole run; then the
// probe has failed and nothing else is sent.
TEST_F(TerminalCredentials, WrongPasswordIsAskedForThreeRoundsPerRun) {
  const RunResult r = zelcommandOnTerminal("wrong");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(count(r.out, "Password: "), 3u) << r.out;
  EXPECT_EQ(calls(), 0u);
}

}  // namespace
