// The real ZELCommand binary, headless, against a kernel that records what it was asked.
#include "Environment.h"
#include "FakeKernel.h"
#include "FreePort.h"
#include "Process.h"
#include "front/Codeset.h"
#include "front/RegionalSettings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

using zeltest::FakeKernel;
using zeltest::RunResult;

namespace {

const std::string kTool = ZELCOMMAND_BINARY;

// The tool as a user runs it without a display; each extra "NAME=value" is set (LC_ALL to pick
// a locale).
RunResult runTool(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  std::vector<std::string> argv{kTool};
  argv.insert(argv.end(), args.begin(), args.end());
  zeltest::RunOptions options;
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.setEnv = std::move(env);
  return zeltest::run(argv, options);
}

class Tool : public testing::Test {
 protected:
  void SetUp() override {
    kernel.variables = {
        {12345, {"Kitchen", "vtBoolean", ""}},   {12346, {"Counter", "vtInteger", ""}},
        {12347, {"Temperature", "vtFloat", ""}}, {12348, {"Greeting", "vtString", ""}},
        {12349, {"Anything", "vtVariant", ""}},  {12350, {"Table", "vtArray", ""}},
        {7, {"Seven", "vtInteger", ""}},         {4464, {"Wrapped", "vtInteger", ""}},
    };
    kernel.scripts = {
        {23456, {"Hello", "Hello world"}}, {23457, {"Lights", "Lights: 3 on"}}, {1234, {"Short", "short output"}}};
  }

  RunResult run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {"-P", std::to_string(kernel.port())});
    env.emplace_back("LC_ALL=C.UTF-8");
    return runTool(args, env);
  }

  FakeKernel kernel;
};

std::vector<std::string> reportRows(const std::string& out) {
  std::vector<std::string> rows;
  std::size_t start = out.find("Action\tParameter\tID\tFound\tMessage\n");
  if (start == std::string::npos) return rows;
  start = out.find('\n', start) + 1;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    rows.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

TEST_F(Tool, NoArgumentsProbesOnceAndShowsNothing) {
  const RunResult r = run({});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(kernel.calls(), std::vector<std::string>{"GetKernelVersion()"});
}

TEST_F(Tool, ATypicalSetUsesTwoKeptConnectionsAndFiveCalls) {
  const RunResult r = run({"-Q", "-S", "Kitchen", "1"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(kernel.calls(),
            (std::vector<std::string>{"GetKernelVersion()", "GetVariableID(VarName=Kitchen)",
                                      "VariableExists(VariableID=12345)", "GetVariable(VariableID=12345)",
                                      "WriteVariableBoolean(VariableID=12345, VarValue=true)"}));
  // One connection for the identity service, one kept for the four variable manager calls.
  EXPECT_EQ(kernel.server().connectionsAccepted(), 2);
}

TEST(ToolWithoutKernel, ReportsThatTheServerDoesNotRespond) {
  const std::string port = std::to_string(zeltest::freePort());
  RunResult r = runTool({"-P", port});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "The ZEL server does not respond.\n");
  EXPECT_EQ(r.out, "");

  r = runTool({"-q", "-P", port, "-R", "a"});  // quiet: nothing at all
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");

  r = runTool({"-d", "-P", port, "-R", "a"});  // no record, no call after a failed probe
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "ZELCommand - Debug\nHost: 127.0.0.1\nPort: " + port +
                       "\nState: Failed\nZEL Kernel: 0.00\nAction\tParameter\tID\tFound\tMessage\n");
}

TEST_F(Tool, OptionWordsMatchInAnyCaseOnly) {
  for (const char* word : {"-DEBUG", "-debug", "-Debug", "-d"}) {
    const RunResult r = run({word});
    EXPECT_NE(r.out.find("ZELCommand - Debug\n"), std::string::npos) << word;
    EXPECT_NE(r.out.find("State: Good\nZEL Kernel: 2.04\n"), std::string::npos) << word;
  }
  for (const char* word : {"/D", "--debug", "-DEB", "-D=1"}) {
    const RunResult r = run({word});
    EXPECT_EQ(r.out, "") << word;
    EXPECT_EQ(r.exitCode, 0) << word;
  }
}

TEST_F(Tool, DebugWinsOverQuietAndTheBox) {
  const RunResult r = run({"-D", "-Q", "-R", "Hello"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(reportRows(r.out), std::vector<std::string>{"Run\tHello\t23456\tOkay\tHello world"});
}

TEST_F(Tool, BadPortIsAnUncaughtErrorBeforeAnyRequest) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-P"}, {"-P", "abc"}, {"-P", "80x"}, {"-Q", "-P", "abc"}}) {
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.starts_with("ConversionError: ")) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(kernel.server().requestCount(), 0u);
}

TEST(ToolPorts, PortWordsFollowTheIntegerRule) {
  struct Case {
    std::vector<std::string> args;
    std::string host, port;
  } cases[] = {
      {{"-P", "$1F"}, "127.0.0.1", "31"}, {{"-P", "0x10"}, "127.0.0.1", "16"},
      {{"-P", "-5"}, "127.0.0.1", "-5"},  {{"-P", " 80"}, "127.0.0.1", "80"},
      {{"-H", "-P", "80"}, "-P", "80"},   {{"-p", "1", "-port", "2"}, "127.0.0.1", "2"},
      {{"-P", "1", "-H"}, "", "1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-D");
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Host: " + c.host + "\nPort: " + c.port + "\nState: Failed\n"), std::string::npos) << r.out;
  }
}

TEST_F(Tool, TheLastRunGivesTheMessage) {
  RunResult r = run({"-R", "Hello", "-R", "Lights"});
  EXPECT_EQ(r.err, "Lights: 3 on\n");
  EXPECT_EQ(r.exitCode, 0);

  kernel.scripts[23458] = {"Silent", ""};
  r = run({"-R", "Hello", "-R", "Silent"});  // an empty output shows no box
  EXPECT_EQ(r.err, "");

  r = run({"-R", "nosuch"});
  EXPECT_EQ(r.err, "Script not found.\n");
}

// Output of nothing but white space is no message: no box, and the debug record's message is
// empty. Output with anything else in it is the message as it stands, its white space included.
TEST_F(Tool, WhiteSpaceOutputIsNoMessage) {
  const struct {
    const char* output;
    std::string box;       // on stderr without a display
    std::string reported;  // the record's message in the text report
  } cases[] = {
      {" ", "", ""}, {"\n", "", ""}, {"\r\n  ", "", ""}, {"\t \t", "", ""}, {" x \n", " x \n\n", " x \\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.output)));
    kernel.scripts[23461] = {"Blank", c.output};
    RunResult r = run({"-R", "Blank"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.box);
    // The last -RUN decides: white space after a message leaves no box either.
    r = run({"-R", "Hello", "-R", "Blank"});
    EXPECT_EQ(r.err, c.box);
    r = run({"-D", "-R", "Blank"});
    EXPECT_EQ(reportRows(r.out), std::vector<std::string>{"Run\tBlank\t23461\tOkay\t" + c.reported});
  }
}

// -RUN waits for the script: ExecuteScript is asked with DoWait true, so that the output
// reported is the finished script's.
TEST_F(Tool, RunAsksTheKernelToWaitForTheScript) {
  const RunResult r = run({"-R", "Hello"});
  EXPECT_EQ(kernel.calls(),
            (std::vector<std::string>{"GetKernelVersion()", "GetScriptID(ScriptName=Hello)",
                                      "ScriptExists(ScriptID=23456)", "ExecuteScript(ScriptID=23456, DoWait=true)"}));
  EXPECT_EQ(r.err, "Hello world\n");
}

TEST_F(Tool, AScriptWordCanStartASetAction) {
  const RunResult r = run({"-D", "-R", "-S", "Counter", "5"});
  EXPECT_EQ(reportRows(r.out),
            (std::vector<std::string>{"Run\t-S\t0\tFail\tScript not found.", "Set\tCounter\t12346\tOkay\t"}));
  EXPECT_EQ(kernel.variables[12346].value, "5");
}

TEST_F(Tool, AMissingVariableLeavesItsValueWordToTheNextIteration) {
  const RunResult r = run({"-D", "-S", "nosuch", "-R", "Hello"});
  EXPECT_EQ(reportRows(r.out),
            (std::vector<std::string>{"Set\tnosuch\t0\tFail\tVariable does not exist or ID not valid.",
                                      "Run\tHello\t23456\tOkay\tHello world"}));
}

TEST_F(Tool, FiveDigitsNeedNoLookup) {
  const RunResult r = run({"-D", "-S", "12345", "1", "-S", "00007", "3", "-S", "70000", "9"});
  EXPECT_EQ(kernel.callCount("GetVariableID"), 0u);
  EXPECT_EQ(reportRows(r.out), (std::vector<std::string>{"Set\t12345\t12345\tOkay\t", "Set\t00007\t7\tOkay\t",
                                                         "Set\t70000\t4464\tOkay\t"}));
  EXPECT_EQ(kernel.variables[7].value, "3");
  EXPECT_EQ(kernel.variables[4464].value, "9");
}

TEST_F(Tool, OtherWordsAreLookedUpByName) {
  run({"-Q", "-R", "1234", "-R", "123456", "-R", "1234a", "-R", "12 45", "-R", ""});
  const std::vector<std::string> calls = kernel.calls();
  std::vector<std::string> lookups;
  for (const std::string& c : calls)
    if (c.starts_with("GetScriptID")) lookups.push_back(c);
  EXPECT_EQ(lookups, (std::vector<std::string>{"GetScriptID(ScriptName=1234)", "GetScriptID(ScriptName=123456)",
                                               "GetScriptID(ScriptName=1234a)", "GetScriptID(ScriptName=12 45)",
                                               "GetScriptID(ScriptName=)"}));
}

struct Conversion {
  const char* variable;
  const char* word;
  const char* written;  // nullptr: "Variable type mismatch." and no write
};

// Locales chosen by name in LC_ALL for one program are a POSIX system's. A Windows program
// takes the ANSI code page and the regional settings of the user (which Wine takes from LC_ALL
// once, when it starts the test program); WindowsTakesTheAnsiCodePage and
// WindowsRegionalDecimalComma are its tests.
constexpr const char* kLocalesByName = "locales chosen by LC_ALL for one program are a POSIX system's";

class ToolConversions : public Tool, public testing::WithParamInterface<std::tuple<const char*, Conversion>> {};

TEST_P(ToolConversions, ConvertsTheWordToTheVariablesType) {
  const auto& [locale, c] = GetParam();
  if (zeltest::systemIsWindows() && std::string_view(locale) != "C.UTF-8") GTEST_SKIP() << kLocalesByName;
  const RunResult r = run({"-D", "-S", c.variable, c.word}, {std::string("LC_ALL=") + locale});
  const std::vector<std::string> rows = reportRows(r.out);
  ASSERT_EQ(rows.size(), 1u) << r.out << r.err;
  const std::size_t writes = kernel.callCount("WriteVariableBoolean") + kernel.callCount("WriteVariableInteger") +
                             kernel.callCount("WriteVariableFloat") + kernel.callCount("WriteVariableString");
  if (c.written == nullptr) {
    EXPECT_TRUE(rows[0].ends_with("\tFail\tVariable type mismatch.")) << rows[0];
    EXPECT_EQ(writes, 0u);
  } else {
    EXPECT_TRUE(rows[0].ends_with("\tOkay\t")) << rows[0];
    for (const auto& [id, v] : kernel.variables) {
      if (v.name == c.variable) {
        EXPECT_EQ(v.value, c.written) << c.word;
      }
    }
  }
}

// The float rule's range is the value's: 1 and 400 zeros with "e-1" is 1E399, too large for a
// double; a fraction with 400 zeros before its digit reads as 0; the boolean rule's range is
// the extended type's.
const std::string kTooLargeForADouble = "1" + std::string(400, '0') + "e-1";
const std::string kTooSmallForADouble = "0." + std::string(400, '0') + "1";

INSTANTIATE_TEST_SUITE_P(
    NumberRange, ToolConversions,
    testing::Combine(testing::Values("C.UTF-8"),
                     testing::Values(Conversion{"Temperature", kTooLargeForADouble.c_str(), nullptr},
                                     Conversion{"Temperature", kTooSmallForADouble.c_str(), "0"},
                                     Conversion{"Kitchen", kTooSmallForADouble.c_str(), "true"},
                                     Conversion{"Kitchen", "1E400", "true"}, Conversion{"Kitchen", "1E5000", nullptr},
                                     Conversion{"Temperature", "1E400", nullptr})));

INSTANTIATE_TEST_SUITE_P(
    PointLocale, ToolConversions,
    testing::Combine(
        testing::Values("C.UTF-8"),
        testing::Values(Conversion{"Kitchen", "1", "true"}, Conversion{"Kitchen", "0", "false"},
                        Conversion{"Kitchen", "true", "true"}, Conversion{"Kitchen", "FALSE", "false"},
                        Conversion{"Kitchen", "2.5", "true"}, Conversion{"Kitchen", "-0", "false"},
                        Conversion{"Kitchen", "yes", nullptr}, Conversion{"Kitchen", "", nullptr},
                        Conversion{"Counter", "42", "42"}, Conversion{"Counter", "-7", "-7"},
                        Conversion{"Counter", "$FF", "255"}, Conversion{"Counter", "0x10", "16"},
                        Conversion{"Counter", "4.5", nullptr}, Conversion{"Counter", "42abc", nullptr},
                        Conversion{"Counter", "42 ", nullptr}, Conversion{"Counter", "2147483648", nullptr},
                        Conversion{"Temperature", "3.14", "3.14"}, Conversion{"Temperature", "-1e3", "-1000"},
                        Conversion{"Temperature", "1.5E-2", "0.015"}, Conversion{"Temperature", "3,14", nullptr},
                        Conversion{"Temperature", "1E400", nullptr}, Conversion{"Greeting", "  Hi There", "  Hi There"},
                        Conversion{"Greeting", "", ""}, Conversion{"Greeting", "-D", "-D"})));

INSTANTIATE_TEST_SUITE_P(CommaLocale, ToolConversions,
                         testing::Combine(testing::Values("de_DE.UTF-8"),
                                          testing::Values(Conversion{"Temperature", "3,14", "3.14"},
                                                          Conversion{"Temperature", "3.14", nullptr},
                                                          Conversion{"Kitchen", "0,0", "false"},
                                                          Conversion{"Kitchen", "2.5", nullptr})));

TEST_F(Tool, VariantAndArrayVariablesTakeTheirValueWord) {
  const RunResult r = run({"-D", "-S", "Anything", "-R", "-S", "Table", "x", "-R", "Hello"});
  EXPECT_EQ(reportRows(r.out), (std::vector<std::string>{"Set\tAnything\t12349\tFail\tUnknown variable type.",
                                                         "Set\tTable\t12350\tFail\tUnknown variable type.",
                                                         "Run\tHello\t23456\tOkay\tHello world"}));
}

TEST_F(Tool, ARefusedWriteIsAMismatchAndTheRunGoesOn) {
  kernel.refuseWrites = {12346};
  const RunResult r = run({"-D", "-S", "Counter", "5", "-S", "Greeting", "ok"});
  EXPECT_EQ(reportRows(r.out), (std::vector<std::string>{"Set\tCounter\t12346\tFail\tVariable type mismatch.",
                                                         "Set\tGreeting\t12348\tOkay\t"}));
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(Tool, AKernelGoneAfterTheProbeEndsTheRun) {
  kernel.goneAfterProbe = true;
  const RunResult r = run({"-D", "-R", "Hello"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.starts_with("TransportError: ")) << r.err;
  EXPECT_EQ(r.out, "");  // no debug window after an uncaught error
}

// The kernel reads the second request, acts on it and drops the connection: the request is
// not sent again (the script would run, the value be written, a third time). A run's failure
// ends the run; a write's failure is the action's type mismatch.
TEST_F(Tool, ARequestLostAfterItWentOutIsNotSentAgain) {
  const struct {
    std::vector<std::string> args;
    const char* operation;
    int exitCode;
  } cases[] = {
      {{"-Q", "-R", "23456", "-R", "23456"}, "ExecuteScript", 1},
      {{"-D", "-S", "Counter", "5", "-S", "Counter", "6"}, "WriteVariableInteger", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    FakeKernel dropping;
    dropping.variables = kernel.variables;
    dropping.scripts = kernel.scripts;
    dropping.dropOperation = c.operation;
    dropping.dropAtCall = 2;
    std::vector<std::string> args{"-P", std::to_string(dropping.port())};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = runTool(args, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(dropping.callCount(c.operation), 2u) << "each action's request reached the kernel once";
    if (c.exitCode == 1) {
      EXPECT_TRUE(r.err.starts_with("TransportError: ")) << r.err;
    } else {
      const auto rows = reportRows(r.out);
      ASSERT_EQ(rows.size(), 2u) << r.out;
      EXPECT_EQ(rows[1], "Set\tCounter\t12346\tFail\tVariable type mismatch.");
    }
  }
}

TEST_F(Tool, AllActionsFailingStillEndsWithZero) {
  const RunResult r = run({"-Q", "-R", "nosuch", "-S", "nosuch", "1"});
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(Tool, MultiLineOutputStaysOnOneReportLine) {
  kernel.scripts[23459] = {"Multi", "line one\nline\ttwo\r\nback\\slash"};
  const RunResult r = run({"-D", "-R", "Multi"});
  EXPECT_EQ(reportRows(r.out),
            std::vector<std::string>{"Run\tMulti\t23459\tOkay\tline one\\nline\\ttwo\\r\\nback\\\\slash"});
}

TEST_F(Tool, OutputIsConvertedToTheLocalesCodeset) {
  if (zeltest::systemIsWindows()) GTEST_SKIP() << kLocalesByName;
  kernel.scripts[23460] = {"Umlaut",
                           "K\xC3\xBC"
                           "che \xE2\x82\xAC \xF0\x9F\x98\x80"};
  // Latin-1 lacks the euro sign and the emoji: one "?" each.
  RunResult r = run({"-R", "Umlaut"}, {"LC_ALL=de_DE.ISO-8859-1"});
  EXPECT_EQ(r.err,
            "K\xFC"
            "che ? ?\n");
  // A plain ASCII locale writes UTF-8.
  for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX", "LC_ALL=C.UTF-8"}) {
    r = run({"-R", "Umlaut"}, {locale});
    EXPECT_EQ(r.err,
              "K\xC3\xBC"
              "che \xE2\x82\xAC \xF0\x9F\x98\x80\n")
        << locale;
  }
  // The debug record holds the output as converted, too.
  r = run({"-D", "-R", "Umlaut"}, {"LC_ALL=de_DE.ISO-8859-1"});
  EXPECT_EQ(reportRows(r.out), std::vector<std::string>{"Run\tUmlaut\t23460\tOkay\tK\xFC"
                                                        "che ? ?"});
}

// On Windows the words come from the UTF-16 command line into the ANSI code page of the user's
// locale, and the output goes out in it. German's 1252 has "ü" and the euro sign but no CJK
// character and no emoji: each becomes one "?", in the name sent, the value written, the box's
// text and the debug record alike.
TEST_F(Tool, WindowsTakesTheAnsiCodePage) {
  if (!zeltest::systemIsWindows()) GTEST_SKIP() << "the ANSI code page is a Windows program's";
  kernel.variables[12360] = {
      "K\xC3\xBC"
      "che \xE2\x82\xAC",
      "vtString", ""};
  kernel.scripts[23460] = {"Umlaut",
                           "K\xC3\xBC"
                           "che \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80"};
  if (zel::front::Codeset().name() != "CP1252")
    GTEST_SKIP() << "the expectations are in code page 1252, this system's is " << zel::front::Codeset().name();
  RunResult r = run({"-D", "-S",
                     "K\xC3\xBC"
                     "che \xE2\x82\xAC",
                     "\xE4\xB8\xAD\xF0\x9F\x98\x80!", "-R", "Umlaut"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(kernel.variables[12360].value, "?\?!");
  EXPECT_EQ(reportRows(r.out), (std::vector<std::string>{"Set\tK\xFC"
                                                         "che \x80\t12360\tOkay\t",
                                                         "Run\tUmlaut\t23460\tOkay\tK\xFC"
                                                         "che \x80 ? ?"}));
  // The box's text form.
  r = run({"-R", "Umlaut"});
  EXPECT_EQ(r.err,
            "K\xFC"
            "che \x80 ? ?\n");
}

// On Windows the decimal separator is the user's regional setting. scripts/test-windows runs this
// again with German settings, which Wine takes from LC_ALL when it starts the test program;
// under others it skips.
TEST_F(Tool, WindowsRegionalDecimalComma) {
  if (!zeltest::systemIsWindows()) GTEST_SKIP() << "regional settings are a Windows program's";
  if (zel::front::decimalSeparator() != ',') GTEST_SKIP() << "the regional settings here have no decimal comma";
  const RunResult r = run({"-D", "-S", "Temperature", "3,14", "-S", "Kitchen", "0,0", "-S", "Temperature", "2.5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(reportRows(r.out),
            (std::vector<std::string>{"Set\tTemperature\t12347\tOkay\t", "Set\tKitchen\t12345\tOkay\t",
                                      "Set\tTemperature\t12347\tFail\tVariable type mismatch."}));
  EXPECT_EQ(kernel.variables[12347].value, "3.14");
  EXPECT_EQ(kernel.variables[12345].value, "false");
}

// Words in any locale reach the kernel: in a plain ASCII locale they are read as UTF-8, and
// a byte the codeset cannot read becomes "?" (one per byte), in the name sent, the value
// written and the debug record alike.
TEST_F(Tool, WordsInAnyLocaleReachTheKernel) {
  if (zeltest::systemIsWindows()) GTEST_SKIP() << kLocalesByName;
  kernel.variables[12360] = {
      "K\xC3\xBC"
      "che",
      "vtString", ""};
  kernel.variables[12361] = {"K?che", "vtString", ""};
  const struct {
    const char* locale;
    const char* variable;  // as given on the command line
    const char* value;
    const char* name;       // the name the kernel is asked for (UTF-8)
    const char* parameter;  // the word in the debug record (the locale's codeset)
    std::uint16_t id;
    const char* written;  // UTF-8
  } cases[] = {
      {"C",
       "K\xC3\xBC"
       "che",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "K\xC3\xBC"
       "che",
       "K\xC3\xBC"
       "che",
       12360,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"POSIX",
       "K\xC3\xBC"
       "che",
       "\xF0\x9F\x98\x80",
       "K\xC3\xBC"
       "che",
       "K\xC3\xBC"
       "che",
       12360, "\xF0\x9F\x98\x80"},
      // Latin-1 bytes in the C locale are no UTF-8.
      {"C",
       "K\xFC"
       "che",
       "Gr\xFC\xDF"
       "e",
       "K?che", "K?che", 12361, "Gr??e"},
      {"C.UTF-8",
       "K\xFF"
       "che",
       "a\xE2\x82", "K?che", "K?che", 12361, "a??"},
      {"de_DE.ISO-8859-1",
       "K\xFC"
       "che",
       "Gr\xFC\xDF"
       "e",
       "K\xC3\xBC"
       "che",
       "K\xFC"
       "che",
       12360,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.variable);
    kernel.variables[c.id].value = "(not written)";
    const std::size_t callsBefore = kernel.calls().size();
    const RunResult r = run({"-D", "-S", c.variable, c.value}, {std::string("LC_ALL=") + c.locale});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> calls = kernel.calls();
    ASSERT_GT(calls.size(), callsBefore + 1);
    EXPECT_EQ(calls[callsBefore + 1], std::string("GetVariableID(VarName=") + c.name + ")");
    EXPECT_EQ(reportRows(r.out),
              std::vector<std::string>{std::string("Set\t") + c.parameter + "\t" + std::to_string(c.id) + "\tOkay\t"});
    EXPECT_EQ(kernel.variables[c.id].value, c.written);
  }
}

// An uncaught error naming a word shows it in the locale's codeset.
TEST(ToolErrors, NameTheWordInTheLocalesCodeset) {
  if (zeltest::systemIsWindows()) GTEST_SKIP() << kLocalesByName;
  RunResult r = runTool({"-P",
                         "K\xFC"
                         "che"},
                        {"LC_ALL=de_DE.ISO-8859-1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "ConversionError: 'K\xFC"
            "che' is not a valid integer value\n");
  r = runTool({"-P",
               "K\xC3\xBC"
               "che"},
              {"LC_ALL=C"});
  EXPECT_EQ(r.err,
            "ConversionError: 'K\xC3\xBC"
            "che' is not a valid integer value\n");
}

TEST_F(Tool, WordsInALatin1LocaleReachTheKernelAsUtf8) {
  if (zeltest::systemIsWindows()) GTEST_SKIP() << kLocalesByName;
  const RunResult r = run({"-Q", "-S", "Greeting",
                           "Gr\xFC\xDF"
                           "e"},
                          {"LC_ALL=de_DE.ISO-8859-1"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(kernel.variables[12348].value,
            "Gr\xC3\xBC\xC3\x9F"
            "e");
}

TEST(ToolHelp, OnlyAsTheOneWord) {
  RunResult r = runTool({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("-RUN, -R SCRIPT"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status"), std::string::npos);
  r = runTool({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.starts_with("ZELCommand ")) << r.out;

  // Anywhere else the words are just words: ignored here, so the run probes as usual.
  const std::string port = std::to_string(zeltest::freePort());
  r = runTool({"--help", "-P", port});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "The ZEL server does not respond.\n");
}

// ZELCommand.exe is a GUI-subsystem program; a batch file still waits for it and reads its exit
// code, and its text reaches the console or the redirection the batch file gave it.
TEST(ToolFromABatchFile, IsWaitedForAndItsExitCodeSeen) {
  if (!zeltest::systemIsWindows()) GTEST_SKIP() << "cmd.exe and GUI-subsystem programs are Windows'";
  const char* systemRoot = std::getenv("SystemRoot");
  const std::string cmd = std::string(systemRoot != nullptr ? systemRoot : "C:\\windows") + "\\system32\\cmd.exe";
  const std::string tool = std::filesystem::absolute(kTool).make_preferred().string();
  zeltest::RunOptions options;
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  // An error nothing caught: the last-resort report, exit code 1, through cmd.
  RunResult r = zeltest::run({cmd, "/c", tool, "-P", "port"}, options);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("'port'"), std::string::npos) << r.err;
  r = zeltest::run({cmd, "/c", tool, "--version"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("ZELCommand ")) << r.out;
}

}  // namespace
