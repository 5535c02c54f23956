// zelcall's verbs as a user runs them, against the simulator's built-in sample: Kitchen 12345
// (boolean), Counter 12346 (integer), Temperature 12347 (float), Greeting 12348 (string),
// Anything 12349 (variant), Table 12350 (array); the scripts Hello 23456 and Lights 23457.
#include "CallLog.h"
#include "FreePort.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"

#include "tools/JsonValues.h"
#include "tools/ZelcallCompletion.h"
#include "tools/ZelcallOptions.h"

#include "cli/ToolDoc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

using zeltest::RunResult;
using zeltools::Simulator;

class ZelcallVerbsTest : public ::testing::Test {
 protected:
  ZelcallVerbsTest() : sim_({"--log", (dir_.path() / "calls.jsonl").string()}) {}

  RunResult zelcall(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{ZELCALL, "-P", std::to_string(sim_.port())};
    argv.insert(argv.end(), args.begin(), args.end());
    return zeltest::run(argv, std::chrono::seconds(30));
  }

  // The calls the simulator answered, in order.
  std::vector<zel::Json> calls() const { return zeltools::readCallLog(dir_.path() / "calls.jsonl"); }

  zeltest::TempDir dir_;
  Simulator sim_;
};

// Names and IDs alike, every type, one line each, in the order asked.
TEST_F(ZelcallVerbsTest, GetPrintsEachValueOnItsLine) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"get", "Kitchen"}, "false\n"},
      {{"get", "12345"}, "false\n"},
      {{"get", "Counter", "Temperature", "Greeting"}, "0\n21.5\nhi\n"},
      {{"get", "12347", "12348", "12346"}, "21.5\nhi\n0\n"},
      {{"get", "Anything"}, "7\n"},
      {{"get", "Table"},
       R"([{"index":0,"type":"vtInteger","value":1},{"index":"k","type":"vtString","value":"v"}])"
       "\n"},
      {{"get", "--json", "Kitchen", "12348"},
       R"({"name":"Kitchen","id":12345,"type":"vtBoolean","value":false})"
       "\n"
       R"({"name":"Greeting","id":12348,"type":"vtString","value":"hi"})"
       "\n"},
      {{"get", "Temperature", "--json"},
       R"({"name":"Temperature","id":12347,"type":"vtFloat","value":21.5})"
       "\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = zelcall(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1];
    EXPECT_EQ(r.err, "") << c.args[1];
  }
}

// Each write goes by the variable's type with ZELCommand's conversions, and reads back.
TEST_F(ZelcallVerbsTest, SetWritesByTheVariablesType) {
  const struct {
    const char* variable;
    const char* value;
    const char* readBack;
  } cases[] = {
      {"Kitchen", "1", "true"},
      {"12345", "FALSE", "false"},
      {"Kitchen", "2.5", "true"},
      {"Kitchen", "-0", "false"},
      {"Counter", "42", "42"},
      {"12346", "$FF", "255"},
      {"Counter", "0x10", "16"},
      {"Counter", "-7", "-7"},
      {"Temperature", "1.5E-2", "0.015"},
      {"12347", "-1e3", "-1000.0"},
      {"Greeting", " Hi There", " Hi There"},
      {"Greeting", "42", "42"},
      {"Greeting", "", ""},
  };
  for (const auto& c : cases) {
    const RunResult set = zelcall({"set", c.variable, c.value});
    ASSERT_EQ(set.exitCode, 0) << c.variable << " " << c.value << ": " << set.err;
    EXPECT_EQ(set.out, "");
    const RunResult get = zelcall({"get", c.variable});
    EXPECT_EQ(get.out, std::string(c.readBack) + "\n") << c.variable << " " << c.value;
  }
  // The write operation is the type's own.
  const std::vector<zel::Json> log = calls();
  ASSERT_FALSE(log.empty());
  std::vector<std::string> writes;
  for (const zel::Json& call : log)
    if (call["operation"].get<std::string>().starts_with("WriteVariable")) writes.push_back(call["operation"]);
  EXPECT_EQ(writes, (std::vector<std::string>{"WriteVariableBoolean", "WriteVariableBoolean", "WriteVariableBoolean",
                                              "WriteVariableBoolean", "WriteVariableInteger", "WriteVariableInteger",
                                              "WriteVariableInteger", "WriteVariableInteger", "WriteVariableFloat",
                                              "WriteVariableFloat", "WriteVariableString", "WriteVariableString",
                                              "WriteVariableString"}));
}

// A failure names its variable or script, exits with zelcall's code and writes nothing.
TEST_F(ZelcallVerbsTest, FailuresNameTheVariableAndExitWithTheirCode) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"set", "Counter", "4.5"}, 2, "zelcall: 'Counter': '4.5' is not a valid integer value\n"},
      {{"set", "Counter", "42abc"}, 2, "zelcall: 'Counter': '42abc' is not a valid integer value\n"},
      {{"set", "Kitchen", "yes"}, 2, "zelcall: 'Kitchen': 'yes' is not a valid boolean value\n"},
      {{"set", "Temperature", "1E400"}, 2, "zelcall: 'Temperature': '1E400' is not a valid floating point value\n"},
      {{"set", "Temperature", "3,14"}, 2, "zelcall: 'Temperature': '3,14' is not a valid floating point value\n"},
      {{"set", "Table", "1"}, 2, "zelcall: 'Table': no text can be written into a variable of the type vtArray\n"},
      {{"set", "Anything", "1"},
       2,
       "zelcall: 'Anything': no text can be written into a variable of the type vtVariant\n"},
      {{"get", "Nowhere"}, 1, "zelcall: no variable 'Nowhere' (the kernel: variable 'Nowhere' not found)\n"},
      {{"set", "Nowhere", "1"}, 1, "zelcall: no variable 'Nowhere' (the kernel: variable 'Nowhere' not found)\n"},
      {{"get", "54321"}, 1, "zelcall: no variable '54321'\n"},
      {{"get", "23456"}, 1, "zelcall: no variable '23456'\n"},  // a script's ID
      {{"run", "Nowhere"}, 1, "zelcall: no script 'Nowhere' (the kernel: script 'Nowhere' not found)\n"},
      {{"run", "12345"}, 1, "zelcall: no script '12345'\n"},  // a variable's ID
  };
  for (const auto& c : cases) {
    const RunResult r = zelcall(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << c.args[2 % c.args.size()];
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  for (const zel::Json& call : calls())
    EXPECT_FALSE(call["operation"].get<std::string>().starts_with("WriteVariable")) << call.dump();
}

// Several at once: each failure is told, the others are done, the first failure's code is the
// exit code.
TEST_F(ZelcallVerbsTest, SeveralAtOnceGoOnPastAFailure) {
  const RunResult get = zelcall({"get", "Kitchen", "Nowhere", "Greeting", "54321"});
  EXPECT_EQ(get.exitCode, 1);
  EXPECT_EQ(get.out, "false\nhi\n");
  EXPECT_EQ(get.err,
            "zelcall: no variable 'Nowhere' (the kernel: variable 'Nowhere' not found)\n"
            "zelcall: no variable '54321'\n");

  const RunResult set = zelcall({"set", "Counter", "x", "Greeting", "written", "Nowhere", "1", "12345", "true"});
  EXPECT_EQ(set.exitCode, 2);  // the first failure: a value that does not convert
  EXPECT_EQ(set.err,
            "zelcall: 'Counter': 'x' is not a valid integer value\n"
            "zelcall: no variable 'Nowhere' (the kernel: variable 'Nowhere' not found)\n");
  EXPECT_EQ(zelcall({"get", "Counter", "Greeting", "Kitchen"}).out, "0\nwritten\ntrue\n");
}

// run prints the script's output and waits for it; --no-wait asks the kernel not to.
TEST_F(ZelcallVerbsTest, RunWaitsUnlessToldNotTo) {
  const struct {
    std::vector<std::string> args;
    const char* out;
    bool doWait;
  } cases[] = {
      {{"run", "Hello"}, "Hello world\n", true},
      {{"run", "23457"}, "Lights: 3 on, 5 off\n", true},
      {{"run", "--no-wait", "Hello"}, "Hello world\n", false},  // the simulator answers at once either way
      {{"run", "23457", "--no-wait"}, "Lights: 3 on, 5 off\n", false},
  };
  for (const auto& c : cases) {
    const RunResult r = zelcall(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    const std::vector<zel::Json> log = calls();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["operation"], "ExecuteScript");
    EXPECT_EQ(log.back()["args"]["DoWait"], c.doWait) << c.args[1];
  }
}

// The command line's mistakes are found before anything is sent; a near-miss verb gets a
// suggestion; a service keeps the generic call.
TEST_F(ZelcallVerbsTest, CommandLineMistakes) {
  const struct {
    std::vector<std::string> args;
    const char* firstLine;
  } cases[] = {
      {{"gett", "Kitchen"}, "zelcall: no service 'gett' (did you mean get?) (zelcall --list shows them)\n"},
      {{"sett", "Kitchen", "1"}, "zelcall: no service 'sett' (did you mean set?) (zelcall --list shows them)\n"},
      {{"get"}, "zelcall: get needs at least one NAME-OR-ID\n"},
      {{"set", "Kitchen", "1", "Counter"}, "zelcall: set takes NAME-OR-ID VALUE pairs: 'Counter' has no VALUE\n"},
      {{"run", "Hello", "Lights"}, "zelcall: run takes one NAME-OR-ID\n"},
      {{"set", "--json", "Kitchen", "1"}, "zelcall: --json is an option of get and watch only\n"},
      {{"get", "--no-wait", "Kitchen"}, "zelcall: --no-wait is an option of run only\n"},
      {{"--json", "IZELSimpleKernel", "GetKernelVersion"}, "zelcall: --json is an option of get and watch only\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = zelcall(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[0];
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.firstLine);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(calls().empty());
  const RunResult generic = zelcall({"IZELSimpleKernel", "GetKernelVersion"});
  EXPECT_EQ(generic.out, "{\"result\":516}\n");
}

// A kernel that cannot be reached ends the run at the first variable: the others would fail
// the same way.
TEST(ZelcallVerbs, TransportFailureEndsTheRun) {
  const std::uint16_t port = zeltest::freePort();
  const RunResult r =
      zeltest::run({ZELCALL, "-P", std::to_string(port), "get", "Kitchen", "Counter"}, std::chrono::seconds(30));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("zelcall: 'Kitchen': the kernel refused the connection")) << r.err;
  EXPECT_EQ(r.err.find("Counter"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The verbs come first wherever zelcall lists its forms: the usage, the help text and the
// completion of the first word.
TEST(ZelcallVerbsDoc, VerbsComeBeforeTheGenericCall) {
  const std::string usage = zel::cli::usageSynopsis(zel::zelcall::toolDoc());
  const std::size_t generic = usage.find("SERVICE OPERATION");
  ASSERT_NE(generic, std::string::npos) << usage;
  for (const char* verb :
       {"zelcall get [--json] NAME-OR-ID", "zelcall set NAME-OR-ID VALUE", "zelcall run [--no-wait] NAME-OR-ID",
        "zelcall watch [--json] [--initial]", "zelcall wait [--max-wait SECONDS]"})
    EXPECT_LT(usage.find(verb), generic) << verb << " in\n" << usage;
  std::ostringstream help;
  zel::cli::writeHelp(help, zel::zelcall::toolDoc());
  EXPECT_LT(help.str().find("get [--json] NAME-OR-ID"), help.str().find("SERVICE OPERATION")) << help.str();

  const std::vector<zel::zelcall::WordList> words = zel::zelcall::completionWords(zel::zelcall::optionDocs());
  ASSERT_FALSE(words.empty());
  ASSERT_EQ(words[0].context, "");
  ASSERT_GT(words[0].words.size(), 5U);
  EXPECT_EQ(std::vector<std::string>(words[0].words.begin(), words[0].words.begin() + 5),
            (std::vector<std::string>{"get", "set", "run", "watch", "wait"}));
  EXPECT_EQ(words[0].words[5].substr(0, 4), "IZEL");
}

}  // namespace
