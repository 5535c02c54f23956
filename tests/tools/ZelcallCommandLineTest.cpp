// zelcall's command line as a user types it: every form of an option, the environment, standard
// input, and every refusal with its exit code and message. One simulator serves the whole
// table, in order; its call log shows that a refused command line sends nothing.
#include "FreePort.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"

#include "zel/Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using zeltest::RunOptions;
using zeltest::RunResult;

// One run of zelcall and what must come of it. Rows are filled by position, so a new field belongs
// at the end with a default, as usage has; put elsewhere, it would shift the values of the rows
// below.
struct Case {
  const char* what;
  // The words after the program's name, passed on one by one without a shell, so quotes, braces
  // and spaces in a row reach zelcall as they are written.
  std::vector<std::string> args;  // "{port}" stands for the simulator's port
  // Set after ZEL_HOST and ZEL_PORT have been removed from the environment, so a row that names
  // neither runs with both unset. "ZEL_HOST=" is a different case: the variable is there, but
  // empty.
  std::vector<std::string> env;   // NAME=VALUE; "{port}" likewise
  std::string input;              // standard input
  // 0 is success, 2 a command line or value that was refused, and 3 a call that failed on its way
  // to the kernel. The code also decides which of the fields below are compared.
  int exitCode;
  std::string out;  // the whole of stdout; for exit code 0 only
  // A beginning is enough, so a row can stop before text that varies, such as the system's own
  // words after "refused the connection". A row that ends in "\n" pins the whole first line.
  std::string err;  // the beginning of stderr; for other exit codes only
  bool sends;       // whether the kernel gets a call
  // Whether the usage follows the message: for a mistake in the command line's form, not for a
  // value that cannot be used.
  bool usage = true;
};

// Puts the simulator's port, known only once it runs, into a row's text. With port 40001,
// "-P{port}" becomes "-P40001"; text without the mark comes back unchanged.
std::string withPort(std::string text, std::uint16_t port) {
  const std::size_t at = text.find("{port}");
  // The 6 is the length of "{port}". One replacement is made per text, so a word or message in the
  // table may hold the mark once; a second one would stay as it is.
  if (at != std::string::npos) text.replace(at, 6, std::to_string(port));
  return text;
}

// The comma after the 1 is left out on purpose. The parser finds this out when it meets "Prefix"
// on the third line: two spaces and the eight characters of the quoted name end at column 10,
// which is the place the row's message gives.
const std::string kProfileOnThreeLines = "{\n  \"Digits\": 1\n  \"Prefix\": \"x\"\n}";

// The order of the rows matters, since they share one simulator and some of them write. Rows that
// expect 21.5 from variable 12347 must stand before the --allow-missing row, which sets it to 0.0,
// and the row "what @- sent" reads back the text that the row before it wrote to 12348. Put a new
// row that writes after the rows that need the old value.
const Case kCases[] = {
    // Where options may stand and how they take their values.
    {"-P and its value as two words, after the operands",
     {"IZELSimpleKernel", "GetKernelVersion", "-P", "{port}"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"--port=N", {"IZELSimpleKernel", "GetKernelVersion", "--port={port}"}, {}, "", 0, "{\"result\":516}\n", "", true},
    {"-PN", {"-P{port}", "IZELSimpleKernel", "GetKernelVersion"}, {}, "", 0, "{\"result\":516}\n", "", true},
    {"--host=H and -HH",
     {"--host=127.0.0.1", "IZELSimpleKernel", "-H127.0.0.1", "GetKernelVersion", "--port", "{port}"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"an option between the parameters",
     {"IZELVariableManager", "ReadVariableFloat", "-P", "{port}", "VariableID=12347"},
     {},
     "",
     0,
     "{\"result\":21.5}\n",
     "",
     true},
    {"after --, every word is an operand",
     {"-P", "{port}", "--", "IZELVariableManager", "ReadVariableFloat", "VariableID=12347"},
     {},
     "",
     0,
     "{\"result\":21.5}\n",
     "",
     true},
    // Host and port from the environment; an option wins over it.
    {"ZEL_PORT", {"IZELSimpleKernel", "GetKernelVersion"}, {"ZEL_PORT={port}"}, "", 0, "{\"result\":516}\n", "", true},
    {"-P wins over ZEL_PORT",
     {"-P", "{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {"ZEL_PORT=1"},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"-H wins over ZEL_HOST",
     {"-H", "127.0.0.1", "IZELSimpleKernel", "GetKernelVersion"},
     {"ZEL_HOST=127.0.0.2", "ZEL_PORT={port}"},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"an empty ZEL_HOST counts as unset",
     {"IZELSimpleKernel", "GetKernelVersion"},
     {"ZEL_HOST=", "ZEL_PORT={port}"},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"ZEL_HOST is where the call goes",
     {"IZELSimpleKernel", "GetKernelVersion"},
     {"ZEL_HOST=127.0.0.2", "ZEL_PORT={port}"},
     "",
     3,
     "",
     "zelcall: the kernel refused the connection (is it running on 127.0.0.2:{port}?): ",
     false},
    // Values from standard input.
    {"@- as JSON",
     {"-P", "{port}", "IZELVariableManager", "ReadVariableFloat", "VariableID=@-"},
     {},
     "12347\n",
     0,
     "{\"result\":21.5}\n",
     "",
     true},
    {"@- as a string parameter's text",
     {"-P", "{port}", "IZELVariableManager", "WriteVariableString", "VariableID=12348", "VarValue=@-"},
     {},
     "line one\nline \"two\"",
     0,
     "{\"result\":null}\n",
     "",
     true},
    {"what @- sent",
     {"-P", "{port}", "IZELVariableManager", "ReadVariableString", "VariableID=12348"},
     {},
     "",
     0,
     "{\"result\":\"line one\\nline \\\"two\\\"\"}\n",
     "",
     true},
    {"@- with white space around the JSON",
     {"-P", "{port}", "IZELVariableManager", "GetVariableIDByName", "Name=Counter", "ParentID=@-"},
     {},
     " 0\n",
     0,
     "{\"result\":12346}\n",
     "",
     true},
    // Missing parameters.
    {"--allow-missing sends zero values",
     {"-P", "{port}", "--allow-missing", "IZELVariableManager", "WriteVariableFloat", "VariableID=12347"},
     {},
     "",
     0,
     "{\"result\":null}\n",
     "",
     true},
    {"the zero that --allow-missing wrote",
     {"-P", "{port}", "IZELVariableManager", "ReadVariableFloat", "VariableID=12347"},
     {},
     "",
     0,
     "{\"result\":0.0}\n",
     "",
     true},
    {"a missing parameter",
     {"-P", "{port}", "IZELVariableManager", "WriteVariableFloat", "VariableID=12347"},
     {},
     "",
     2,
     "",
     "zelcall: missing parameter 'VarValue' of WriteVariableFloat (give each as NAME=VALUE, or --allow-missing "
     "to send zero values)\n",
     false},
    {"missing parameters",
     {"-P", "{port}", "IZELVariableManager", "WriteVariableFloat"},
     {},
     "",
     2,
     "",
     "zelcall: missing parameters 'VariableID', 'VarValue' of WriteVariableFloat (",
     false},
    // Option errors.
    {"-P with nothing after it",
     {"IZELSimpleKernel", "GetKernelVersion", "-P"},
     {},
     "",
     2,
     "",
     "zelcall: -P needs a value\n",
     false},
    {"--port with nothing after it",
     {"IZELSimpleKernel", "GetKernelVersion", "--port"},
     {},
     "",
     2,
     "",
     "zelcall: --port needs a value\n",
     false},
    {"--port= empty",
     {"--port=", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad port ''\n",
     false},
    {"-P joined to no number",
     {"-Pabc", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad port 'abc'\n",
     false},
    {"ZEL_PORT that is no port",
     {"IZELSimpleKernel", "GetKernelVersion"},
     {"ZEL_PORT=37x"},
     "",
     2,
     "",
     "zelcall: bad port '37x' in ZEL_PORT\n",
     false},
    {"a value for an option that takes none", {"--help=yes"}, {}, "", 2, "", "zelcall: --help takes no value\n", false},
    {"short options are not bundled", {"-hx"}, {}, "", 2, "", "zelcall: unknown option '-hx'\n", false},
    {"an unknown option after the operands",
     {"IZELSimpleKernel", "GetKernelVersion", "--verbose"},
     {},
     "",
     2,
     "",
     "zelcall: unknown option '--verbose'\n",
     false},
    {"two modes",
     {"--list", "--describe", "TZELVarType"},
     {},
     "",
     2,
     "",
     "zelcall: --describe cannot be combined with --list\n",
     false},
    {"--timeout 0 is no limit",
     {"--timeout", "0", "-P", "{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"--connect-timeout with --timeout",
     {"--connect-timeout", "0.5", "--timeout=0", "-P", "{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"--connect-timeout=-1",
     {"--connect-timeout=-1", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad connect time-out '-1' (seconds, from 0.001 to 86400, or 0 for no limit)\n",
     false},
    // The kernel's address in each form -H takes, and what it refuses before any call.
    {"-H http://HOST:PORT",
     {"-H", "http://127.0.0.1:{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"-H HOST:PORT/ with a slash",
     {"-H", "HTTP://127.0.0.1:{port}/", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"-H HOST:PORT",
     {"-H", "127.0.0.1:{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"ZEL_HOST=HOST:PORT",
     {"IZELSimpleKernel", "GetKernelVersion"},
     {"ZEL_HOST=127.0.0.1:{port}"},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"-H with a port and the same -P",
     {"-H", "127.0.0.1:{port}", "-P", "{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    {"-H with a port and another -P",
     {"-H", "127.0.0.1:1", "-P", "{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: two ports: 1 in the host and ",
     false},
    {"-H https://",
     {"-H", "https://127.0.0.1:{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad host 'https://127.0.0.1:{port}': the kernel speaks plain http:// (give HOST, HOST:PORT, "
     "[IPv6]:PORT or http://HOST:PORT/)\n",
     false},
    {"-H with a path",
     {"-H", "http://127.0.0.1:{port}/soap", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad host 'http://127.0.0.1:{port}/soap': a host name has no path or user",
     false},
    {"-H IPv6 without brackets",
     {"-H", "::1", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad host '::1': write an IPv6 address in brackets, as [::1]:3773",
     false},
    {"-H with no port after the colon",
     {"-H", "127.0.0.1:", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad host '127.0.0.1:': the port is not 1-65535",
     false},
    {"-H [v6] with junk after it",
     {"-H", "[::1]x", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad host '[::1]x': only :PORT may follow the ]",
     false},
    {"--host that took the service",
     {"--host", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: -H/--host took 'IZELSimpleKernel' as the kernel's host, so SERVICE and OPERATION are missing",
     false},
    // A near miss gets a suggestion; operations are compared without letter case.
    {"a misspelt service",
     {"-P", "{port}", "IZELVariableManger", "GetVariable", "VariableID=1"},
     {},
     "",
     2,
     "",
     "zelcall: no service 'IZELVariableManger' (did you mean IZELVariableManager?)",
     false},
    {"an operation in the wrong case",
     {"-P", "{port}", "IZELVariableManager", "getvariable", "VariableID=1"},
     {},
     "",
     2,
     "",
     "zelcall: no operation 'getvariable' in IZELVariableManager (did you mean GetVariable?)",
     false},
    {"a misspelt parameter",
     {"-P", "{port}", "IZELVariableManager", "GetVariable", "VariableId=1"},
     {},
     "",
     2,
     "",
     "zelcall: GetVariable has no parameter 'VariableId' (did you mean VariableID?)",
     false},
    {"--timeout=abc",
     {"--timeout=abc", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     2,
     "",
     "zelcall: bad time-out 'abc'",
     false},
    {"a time-out the kernel keeps to",
     {"--timeout=2.5", "-P", "{port}", "IZELSimpleKernel", "GetKernelVersion"},
     {},
     "",
     0,
     "{\"result\":516}\n",
     "",
     true},
    // Values that do not read.
    {"@- twice",
     {"-P", "{port}", "IZELVariableManager", "GetVariableIDByName", "Name=@-", "ParentID=@-"},
     {},
     "0",
     2,
     "",
     "zelcall: standard input (@-) can be read only once\n",
     false},
    {"broken JSON in the word",
     {"-P", "{port}", "IZELVariableManager", "SetVariableCustomProfile", "VariableID=12345",
      "Profile={\"ProfileName\": \"p\",}"},
     {},
     "",
     2,
     "",
     "zelcall: Profile: bad JSON at line 1, column 21: syntax error while parsing object key - unexpected '}'; "
     "expected string literal\n",
     false,
     false},
    {"broken JSON from standard input, on its third line",
     {"-P", "{port}", "IZELVariableManager", "SetVariableCustomProfile", "VariableID=12345", "Profile=@-"},
     {},
     kProfileOnThreeLines,
     2,
     "",
     "zelcall: Profile: bad JSON at line 3, column 10: syntax error",
     false,
     false},
    {"a bare word is a string, and a list refuses it",
     {"-P", "{port}", "IZELVariableManager", "GetVariables", "VariableIDs=12345,12346"},
     {},
     "",
     2,
     "",
     "zelcall: VariableIDs: expected an array of unsignedShort, got \"12345,12346\"\n",
     false,
     false},
    {"an unknown field with the fields there are",
     {"-P", "{port}", "IZELVariableManager", "SetVariableCustomProfile", "VariableID=12345", "Profile={\"Digitz\": 1}"},
     {},
     "",
     2,
     "",
     "zelcall: Profile: no field \"Digitz\" in TZELVarProfile (did you mean Digits?) (its fields: ProfileName, Prefix, "
     "Suffix, MinValue, "
     "MaxValue, StepSize, Digits, NamedValues)\n",
     false,
     false},
    // The modes.
    {"--version", {"--version"}, {}, "", 0, "zelcall " + std::string(zel::kVersion) + "\n", "", false},
    {"--describe a record with inherited fields",
     {"--describe", "TZELModuleInformation"},
     {},
     "",
     0,
     "record TZELModuleInformation extends TZELBasicModuleInformation\n"
     "  ModuleID: string  (inherited from TZELBasicModuleInformation)\n"
     "  ModuleName: string  (inherited from TZELBasicModuleInformation)\n"
     "  ModuleType: TZELModuleType  (inherited from TZELBasicModuleInformation)\n"
     "  ParentRequirements: string[]\n  ChildRequirements: string[]\n  Implemented: string[]\n  Vendor: string\n"
     "  Aliases: string[]\n  LibraryID: string\n",
     "",
     false},
    {"--describe a renamed field",
     {"--describe=TZELNamedValue"},
     {},
     "",
     0,
     "record TZELNamedValue\n  Value: int\n  Name_ [wire Name]: string\n",
     "",
     false},
    {"--describe an enumeration",
     {"--describe", "TZELVarType"},
     {},
     "",
     0,
     "enumeration TZELVarType\n  vtBoolean = 0\n  vtInteger = 1\n  vtFloat = 2\n  vtString = 3\n  vtVariant = 4\n"
     "  vtArray = 5\n",
     "",
     false},
    {"--describe SERVICE.OPERATION",
     {"--describe", "IZELVariableManager.ReadVariableStringEx"},
     {},
     "",
     0,
     "IZELVariableManager.ReadVariableStringEx(VariableID: unsignedShort, inout Base64Encoded: boolean): string\n",
     "",
     false},
    {"--describe an operation one service has",
     {"--describe", "GetVariableIDByName"},
     {},
     "",
     0,
     "IZELVariableManager.GetVariableIDByName(Name_ [wire Name]: string, ParentID: unsignedShort): unsignedShort\n",
     "",
     false},
    {"--describe a header record",
     {"--describe", "TIDHeader"},
     {},
     "",
     0,
     "header record TIDHeader (namespace urn:UZELModuleTypes)\n  ID: int\n",
     "",
     false},
    {"--describe what is nothing",
     {"--describe", "TZELNoSuch"},
     {},
     "",
     2,
     "",
     "zelcall: no service, operation, record or enumeration 'TZELNoSuch' (",
     false},
    {"--describe of an unknown operation of a service",
     {"--describe", "IZELVariableManager.Nope"},
     {},
     "",
     2,
     "",
     "zelcall: no operation 'Nope' in IZELVariableManager",
     false},
    {"--describe with another word",
     {"--describe", "TZELVarType", "more"},
     {},
     "",
     2,
     "",
     "zelcall: --describe takes one NAME and no other words\n",
     false},
    {"--list of a record points to --describe",
     {"--list", "TZELVarProfile"},
     {},
     "",
     2,
     "",
     "zelcall: no service 'TZELVarProfile' (zelcall --describe TZELVarProfile tells what else it may be)\n",
     false},
    {"--completion of an unknown shell",
     {"--completion", "tcsh"},
     {},
     "",
     2,
     "",
     "zelcall: no completion for the shell 'tcsh' (bash, zsh or fish)\n",
     false},
};

// Holds one simulator and its call log for the test. The log is how the test sees whether a
// command line led to a call, which zelcall's own output could not prove.
class ZelcallCommandLine : public ::testing::Test {
 protected:
  // Uses the path of dir_ while building sim_, which works because dir_ is declared first and so
  // is built first.
  ZelcallCommandLine() : sim_({"--log", (dir_.path() / "calls.jsonl").string()}) {}

  // Reads the log afresh each time and counts its line ends, one line standing for one call. The
  // number is a running total over the rows so far, so it means something only as a difference
  // between two readings.
  std::size_t calls() const {
    const std::string log = zeltest::readFile(dir_.path() / "calls.jsonl");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  }

  // Must stay above sim_: members are destroyed in reverse order, so the simulator goes before the
  // directory that holds its log.
  zeltest::TempDir dir_;
  zeltools::Simulator sim_;
};

// Runs the table from top to bottom in a single test, because later rows rely on what earlier ones
// wrote. The checks are EXPECT and not ASSERT, so a row that fails does not keep the others from
// running, and c.what in the message tells which row it was.
TEST_F(ZelcallCommandLine, EachFormAndEachRefusal) {
  for (const Case& c : kCases) {
    std::vector<std::string> argv{ZELCALL};
    for (const std::string& a : c.args) argv.push_back(withPort(a, sim_.port()));
    RunOptions options;
    // Values from the shell that started the tests would otherwise change the rows: a ZEL_PORT set
    // there would send a call elsewhere when a row relies on the default, or hide that an option
    // was not read.
    options.unsetEnv = {"ZEL_HOST", "ZEL_PORT"};
    for (const std::string& e : c.env) options.setEnv.push_back(withPort(e, sim_.port()));
    options.input = c.input;
    // Taken just before the run, so the check at the end of the loop sees this row's calls alone
    // and not those of the rows above.
    const std::size_t before = calls();
    const RunResult r = zeltest::run(argv, options);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
    // On success stdout must match to the last character and stderr must be empty, so a stray
    // warning fails the row too. In the other branch it is the reverse: nothing may reach stdout,
    // where a script would take it for a result.
    if (c.exitCode == 0) {
      EXPECT_EQ(r.out, c.out) << c.what;
      EXPECT_EQ(r.err, "") << c.what;
    } else {
      EXPECT_EQ(r.out, "") << c.what;
      // Cuts stderr to the length of the expected beginning and compares the two, so a failure
      // shows both texts side by side. If stderr is shorter than that, the whole of it is compared
      // and the row fails.
      EXPECT_EQ(r.err.substr(0, withPort(c.err, sim_.port()).size()), withPort(c.err, sim_.port())) << c.what;
    }
    // Both directions are checked: a wrong form must be followed by the usage, and a value that
    // does not read must not be. The line end before "usage:" demands that the message comes
    // first, on its own line.
    if (c.exitCode == 2) {
      EXPECT_EQ(r.err.find("\nusage: zelcall ") != std::string::npos, c.usage) << c.what;
    }
    // An exact count, so a call sent twice fails as surely as one that should not have been sent.
    // With 7 calls logged before, a row that sends must leave 8 and a refused one 7.
    EXPECT_EQ(calls(), before + (c.sends ? 1 : 0)) << c.what;
  }
}

// The line and column of broken JSON are where the JSON parser stopped, counted in the text.
TEST(ZelcallJson, BrokenJsonFromAFileSaysWhere) {
  zeltest::TempDir dir;
  const struct {
    std::string text;
    // The colon and space at the end belong to the check: without them, "column 1" would also
    // match "column 11" or "column 14".
    const char* where;
  } cases[] = {
      {"[12345, 12346", "line 1, column 14: "},
      {"[\n  12345,\n  x\n]", "line 3, column 3: "},
      {"12345 12346", "line 1, column 11: "},
      {"", "line 1, column 1: "},
  };
  for (const auto& c : cases) {
    // The text goes through a file and the NAME=@FILE form, unlike the table's rows, which give
    // broken JSON in the word itself or on standard input.
    const auto file = dir.write("ids.json", c.text);
    const RunResult r =
        zeltest::run({ZELCALL, "-P", "1", "IZELVariableManager", "GetVariables", "VariableIDs=@" + file.string()});
    // No kernel is started for this test and the port is just 1, so an attempt to connect would
    // end as a failed call with exit code 3. The 2 shows that the file is read and refused before
    // that.
    EXPECT_EQ(r.exitCode, 2) << c.text;
    // rfind with position 0 can match at the start alone, so this asks whether stderr begins with
    // the message.
    EXPECT_EQ(r.err.rfind(std::string("zelcall: VariableIDs: bad JSON at ") + c.where, 0), 0u) << r.err;
  }
}

// Accepts connections (the kernel's backlog does) and never answers.
class SilentKernel {
 public:
  // The call fills in port_ and returns the listening handle. It stands in the body because port_
  // is declared after fd_: in the initializer list, port_ would be set to 0 again after the call
  // had filled it in.
  SilentKernel() { fd_ = zeltest::listenOnLoopback(port_); }
  ~SilentKernel() { zeltest::net::close(fd_); }
  // The handle is closed in the destructor, so a copy would close the same one a second time.
  SilentKernel(const SilentKernel&) = delete;
  SilentKernel& operator=(const SilentKernel&) = delete;
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  zeltest::net::Handle fd_ = zeltest::net::kNone;
  std::uint16_t port_ = 0;
};

// The connection itself succeeds, since the system completes it for a listening socket, so what
// runs out is the wait for an answer. That makes this a time-out and not a refused connection, and
// the message must say so.
TEST(ZelcallTimeout, ASilentKernelIsATransportFailureAfterTheTimeout) {
  const SilentKernel kernel;
  // "0" picks the ordinary call and "1" the script that is waited for. The second matters because
  // a call that waits for a script could be given a longer limit of its own, and --timeout must
  // hold there too.
  for (const char* script : {"0", "1"}) {
    // An ordinary call, and ExecuteScript waiting for the script: both keep to --timeout.
    const std::vector<std::string> call =
        script[0] == '0'
            ? std::vector<std::string>{"IZELSimpleKernel", "GetKernelVersion"}
            : std::vector<std::string>{"IZELScriptEngine", "ExecuteScript", "ScriptID=23456", "DoWait=true"};
    // The time-out is in seconds, and the options stand before the operands that the next line
    // appends.
    std::vector<std::string> argv{ZELCALL, "--timeout", "1", "-P", std::to_string(kernel.port())};
    argv.insert(argv.end(), call.begin(), call.end());
    const auto start = std::chrono::steady_clock::now();
    // The 20 seconds limit the run from outside, in case zelcall hangs. They lie well above the 8
    // seconds allowed below, so a run that is merely slow fails on its time and not by being cut
    // off.
    const RunResult r = zeltest::run(argv, std::chrono::seconds(20));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 3) << call[1] << ": " << r.err;
    EXPECT_EQ(r.err.rfind("zelcall: the kernel did not answer in time: ", 0), 0u) << r.err;
    // A little less than the full second, to leave room for clocks and timers that do not agree
    // exactly. It still catches a zelcall that gives up at once.
    EXPECT_GE(took, std::chrono::milliseconds(900)) << call[1];
    // Wide on purpose, because the measured time includes starting and ending the process, which
    // can be slow on a busy machine. A time-out that is ignored or many times too long still
    // fails.
    EXPECT_LT(took, std::chrono::seconds(8)) << call[1];
  }
}

}  // namespace
