// zelcall's output forms as a user runs them: indented JSON (--pretty), the bare result (--raw),
// failures as JSON on stdout (--json-errors); the integer forms of its ports; and the sentence
// for a proxy server that refuses the connection.
#include "FreePort.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"
#include "TestKernel.h"
#include "TestSocket.h"

#include "tools/common/JsonValues.h"
#include "tools/zelcall/BareText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

using zeltest::RunOptions;
using zeltest::RunResult;

// The environment that could change where a call goes, cleared.
RunOptions cleanEnvironment() {
  RunOptions o;
  o.unsetEnv = {"ZEL_HOST", "ZEL_PORT", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"};
  return o;
}

RunResult zelcall(const std::vector<std::string>& args, const RunOptions& options = cleanEnvironment()) {
  std::vector<std::string> argv{ZELCALL};
  argv.insert(argv.end(), args.begin(), args.end());
  return zeltest::run(argv, options);
}

class ZelcallOutput : public ::testing::Test {
 protected:
  ZelcallOutput() : sim_({"--log", (dir_.path() / "calls.jsonl").string()}) {}

  [[nodiscard]] std::string port() const { return std::to_string(sim_.port()); }
  RunResult call(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-P", port()});
    return zelcall(args);
  }
  [[nodiscard]] std::size_t calls() const {
    const std::string log = zeltest::readFile(dir_.path() / "calls.jsonl");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  }

  zeltest::TempDir dir_;
  zeltools::Simulator sim_;
};

// Indented as the tree's dump(2) indents the compact output, which stays as it was; records,
// lists, empty lists, null and in-out values alike.
TEST_F(ZelcallOutput, PrettyIndentsWhatTheCompactFormHolds) {
  const std::vector<std::string> calls[] = {
      {"IZELSimpleKernel", "GetKernelVersion"},
      {"IZELVariableManager", "GetVariable", "VariableID=12345"},
      {"IZELVariableManager", "GetVariables", "VariableIDs=[12348, 12345]"},
      {"IZELVariableManager", "GetVariables", "VariableIDs=[]"},
      {"IZELVariableManager", "ReadVariableStringEx", "VariableID=12348", "Base64Encoded=false"},
      {"IZELVariableManager", "WriteVariableFloat", "VariableID=12347", "VarValue=1e-7"},
      {"IZELVariableManager", "ReadVariableFloat", "VariableID=12347"},
  };
  for (const auto& args : calls) {
    SCOPED_TRACE(args[1]);
    const RunResult compact = call(args);
    std::vector<std::string> prettyArgs = args;
    prettyArgs.emplace_back("--pretty");
    const RunResult pretty = call(prettyArgs);
    ASSERT_EQ(compact.exitCode, 0) << compact.err;
    ASSERT_EQ(pretty.exitCode, 0) << pretty.err;
    EXPECT_EQ(std::count(compact.out.begin(), compact.out.end(), '\n'), 1);
    EXPECT_EQ(pretty.out, zel::Json::parse(compact.out).dump(2) + "\n");
  }
  // A record at its full depth, by its lines: two spaces a level, empty lists as "[]".
  const RunResult record = call({"--pretty", "IZELVariableManager", "GetVariable", "VariableID=12345"});
  for (const char* line :
       {"{\n  \"result\": {\n    \"VariableID\": 12345,\n", "\n    \"VariableValue\": {\n      ", "\n}\n"})
    EXPECT_NE(record.out.find(line), std::string::npos) << line << "\nin\n" << record.out;
}

// The result alone and bare, byte for byte; what has no bare form is refused before anything
// is sent, so that a write never happens for output that cannot be given.
TEST_F(ZelcallOutput, RawPrintsTheResultBareOrRefusesBeforeSending) {
  const std::string text = "say \"hi\"\\ \xC3\xBC\n\ttab";
  ASSERT_EQ(call({"IZELVariableManager", "WriteVariableString", "VariableID=12348", "VarValue=" + text}).exitCode, 0);
  ASSERT_EQ(call({"IZELVariableManager", "WriteVariableFloat", "VariableID=12347", "VarValue=21.5"}).exitCode, 0);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } bare[] = {
      {{"IZELSimpleKernel", "GetKernelVersion"}, "516\n"},
      {{"IZELVariableManager", "GetVariableID", "VarName=Kitchen"}, "12345\n"},
      {{"IZELVariableManager", "ReadVariableString", "VariableID=12348"}, text + "\n"},
      {{"IZELVariableManager", "ReadVariableFloat", "VariableID=12347"}, "21.5\n"},
      {{"IZELVariableManager", "VariableExists", "VariableID=12345"}, "true\n"},
      {{"IZELVariableManager", "VariableExists", "VariableID=999"}, "false\n"},
      // The in-out value is left out.
      {{"IZELVariableManager", "ReadVariableStringEx", "VariableID=12348", "Base64Encoded=false"}, text + "\n"},
      // With --pretty too: a bare value has no layout.
      {{"--pretty", "IZELSimpleKernel", "GetKernelVersion"}, "516\n"},
  };
  for (const auto& c : bare) {
    std::vector<std::string> args{"--raw"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = call(args);
    EXPECT_EQ(r.exitCode, 0) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1];
    EXPECT_EQ(r.err, "");
  }

  const std::size_t before = calls();
  const struct {
    std::vector<std::string> args;
    const char* message;
  } refused[] = {
      {{"IZELVariableManager", "GetVariable", "VariableID=12345"},
       "zelcall: --raw prints a string, number or boolean bare, and the result of GetVariable is TZELVariable "
       "(leave --raw out for its JSON)\n"},
      {{"IZELVariableManager", "GetVariableList"},
       "zelcall: --raw prints a string, number or boolean bare, and the result of GetVariableList is "
       "unsignedShort[] (leave --raw out for its JSON)\n"},
      {{"IZELVariableManager", "WriteVariableString", "VariableID=12348", "VarValue=gone"},
       "zelcall: --raw prints the result alone, and WriteVariableString has none (leave --raw out)\n"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args{"--raw"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = call(args);
    EXPECT_EQ(r.exitCode, 2) << c.args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, std::string(c.message).size()), c.message);
  }
  EXPECT_EQ(calls(), before) << "a refused --raw sends nothing";
  EXPECT_EQ(call({"--raw", "IZELVariableManager", "ReadVariableString", "VariableID=12348"}).out, text + "\n")
      << "the refused write did not happen";
}

TEST(ZelcallBareText, AsJqRawPrintsIt) {
  using zel::Json;
  using zel::JsonLayout;
  const struct {
    Json value;
    const char* text;
  } cases[] = {
      {Json("a \"b\"\n\\"), "a \"b\"\n\\"},
      {Json(""), ""},
      {Json(42), "42"},
      {Json(-1.5), "-1.5"},
      {Json(1e-7), "1e-07"},
      {Json(true), "true"},
      {Json(nullptr), "null"},
      // A variant's tagged form gives its value.
      {zel::variantToJson(zel::Variant(std::int8_t{5})), "5"},
      {Json::parse(R"({"type": "xsd:dateTime", "value": "2024-01-01T00:00:00.000Z"})"), "2024-01-01T00:00:00.000Z"},
      // What has no bare form stays JSON.
      {Json::parse(R"([1, "x"])"), R"([1,"x"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(zel::bareText(c.value, JsonLayout::Compact), c.text) << c.value.dump();
  EXPECT_EQ(zel::bareText(Json::parse("[1]"), JsonLayout::Indented), "[\n  1\n]");
}

// A failure goes to stdout as JSON as well; stderr and the exit code are as without the option.
TEST_F(ZelcallOutput, JsonErrorsBesideTheExitCodeAndTheMessage) {
  zeltest::TestKernel notFound;
  notFound.setFallback(zeltest::Reply::http(404, "Not Found"));
  zeltest::TestKernel forbidden;
  forbidden.setFallback(zeltest::Reply::http(403, "Forbidden"));
  zeltest::TestKernel notXml;
  notXml.setFallback(zeltest::Reply::soap("this is not xml"));
  zeltest::TestKernel asks;
  asks.setFallback(zeltest::Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"k\""));
  const std::string refusedPort = std::to_string(zeltest::freePort());
  const std::string sim = port();
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* kind;
    std::string message;  // its beginning
    const char* more;     // the other members, whole
  } cases[] = {
      {{"-P", sim, "IZELVariableManager", "ReadVariableInteger", "VariableID=12345"},
       1,
       "fault",
       "variable #12345 is of type vtBoolean, not vtInteger",
       R"({"faultcode": "SOAP-ENV:Server"})"},
      {{"-P", sim, "--bogus", "IZELSimpleKernel", "GetKernelVersion"}, 2, "usage", "unknown option '--bogus'", "{}"},
      {{"-P", sim, "--raw", "IZELVariableManager", "GetVariableList"},
       2,
       "usage",
       "--raw prints a string, number or boolean bare, and the result of GetVariableList is unsignedShort[] (leave "
       "--raw out for its JSON)",
       "{}"},
      {{"-P", "0x", "IZELSimpleKernel", "GetKernelVersion"}, 2, "usage", "bad port '0x'", "{}"},
      {{"-P", sim, "IZELVariableManager", "GetVariable", "VariableID=abc"},
       2,
       "value",
       "VariableID: expected an integer of unsignedShort, got \"abc\"",
       "{}"},
      {{"-P", refusedPort, "IZELSimpleKernel", "GetKernelVersion"},
       3,
       "transport",
       "the kernel refused the connection (is it running on 127.0.0.1:" + refusedPort + "?): ",
       "{}"},
      {{"-P", std::to_string(notFound.port()), "IZELSimpleKernel", "GetKernelVersion"},
       3,
       "http",
       "the server answered with HTTP status 404 (no such service at this address): Not Found (404)",
       R"({"status": 404})"},
      {{"-P", std::to_string(forbidden.port()), "IZELSimpleKernel", "GetKernelVersion"},
       3,
       "http",
       "the server answered with HTTP status 403 (the server refuses this service): Forbidden (403)",
       R"({"status": 403})"},
      {{"-P", std::to_string(asks.port()), "IZELSimpleKernel", "GetKernelVersion"},
       3,
       "authentication",
       "the server asks for credentials and none were given",
       "{}"},
      {{"-P", std::to_string(notXml.port()), "IZELSimpleKernel", "GetKernelVersion"},
       4,
       "response",
       "the kernel's answer cannot be read: ",
       "{}"},
  };
  RunOptions unattended = cleanEnvironment();
  unattended.newSession = true;  // no terminal to ask for credentials on
  unattended.set("HOME", dir_.path().string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    const RunResult without = zelcall(args, unattended);
    args.insert(args.begin() + 2, "--json-errors");
    const RunResult r = zelcall(args, unattended);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(without.exitCode, c.exitCode);
    EXPECT_EQ(without.out, "");
    EXPECT_EQ(r.err, without.err) << "stderr is the same with the option";
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line";
    const zel::Json got = zel::Json::parse(r.out);
    ASSERT_EQ(got.size(), 1u);
    zel::Json error = got["error"];
    EXPECT_EQ(error["kind"], c.kind);
    EXPECT_EQ(error["code"], c.exitCode);
    const std::string message = error["message"].get<std::string>();
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    // The message is the line stderr gives, without "zelcall: " (a fault's is its faultstring).
    if (c.exitCode != 1) {
      EXPECT_EQ(r.err.rfind("zelcall: " + message + "\n", 0), 0u) << r.err;
    }
    for (const char* key : {"kind", "code", "message"}) error.erase(key);
    EXPECT_EQ(error, zel::Json::parse(c.more));
  }
}

// The option is found in a command line that does not parse; after "--" it is a word like any.
TEST(ZelcallJsonErrors, FoundWhereverTheOptionStands) {
  const struct {
    std::vector<std::string> args;
    bool json;
  } cases[] = {
      {{"--bogus", "--json-errors"}, true},
      {{"--json-errors", "-H"}, true},
      {{"--json-errors", "--list", "IZELNoSuch"}, true},
      {{"IZELSimpleKernel", "GetKernelVersion", "--", "--json-errors"}, false},
      {{"--user", "--json-errors"}, false},  // the user's name; SERVICE and OPERATION are missing
  };
  for (const auto& c : cases) {
    const RunResult r = zelcall(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[0];
    if (c.json) {
      ASSERT_FALSE(r.out.empty()) << c.args[0];
      EXPECT_EQ(zel::Json::parse(r.out)["error"]["kind"], "usage");
    } else {
      EXPECT_EQ(r.out, "") << c.args[0];
    }
  }
}

// -P, --port, the port in -H and ZEL_PORT take ZELCommand's integer forms: decimal, or
// hexadecimal after $, x or 0x, leading blanks and a sign allowed.
TEST_F(ZelcallOutput, PortsInEveryIntegerForm) {
  const unsigned p = sim_.port();
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", p);
  char lowerHex[16];
  std::snprintf(lowerHex, sizeof lowerHex, "%x", p);
  const std::string h = hex;
  const std::string d = std::to_string(p);
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
  } accepted[] = {
      {{"-P", "0x" + h}, {}},
      {{"-P0x0" + h}, {}},  // joined, a leading zero digit
      {{"-P", "0X" + std::string(lowerHex)}, {}},
      {{"--port", "$" + h}, {}},
      {{"--port=x" + h}, {}},
      {{"-P", "X" + h}, {}},
      {{"-P", "+" + d}, {}},
      {{"-P", "  " + d}, {}},
      {{"-P", "000" + d}, {}},
      {{"-H", "127.0.0.1:0x" + h}, {}},
      {{"-H", "http://127.0.0.1:$" + h + "/"}, {}},
      {{"-H", "127.0.0.1:0x" + h, "-P", d}, {}},  // the same port in two forms
      {{}, {"ZEL_PORT=0x" + h}},
      {{}, {"ZEL_HOST=127.0.0.1:$" + h}},
  };
  for (const auto& c : accepted) {
    RunOptions options = cleanEnvironment();
    for (const std::string& e : c.env) options.setEnv.push_back(e);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"IZELSimpleKernel", "GetKernelVersion"});
    const RunResult r = zelcall(args, options);
    EXPECT_EQ(r.exitCode, 0) << (c.args.empty() ? c.env[0] : c.args.back()) << ": " << r.err;
    EXPECT_EQ(r.out, "{\"result\":516}\n");
  }

  const struct {
    std::vector<std::string> args;
    const char* message;
  } refused[] = {
      {{"-P", "0x"}, "zelcall: bad port '0x'\n"},
      {{"-P", "$"}, "zelcall: bad port '$'\n"},
      {{"-P", "0x10000"}, "zelcall: bad port '0x10000'\n"},
      {{"-P", "$FFFFFFFF"}, "zelcall: bad port '$FFFFFFFF'\n"},  // -1 by the rule's bit pattern
      {{"-P", "-0x1"}, "zelcall: bad port '-0x1'\n"},
      {{"-P", "0"}, "zelcall: bad port '0'\n"},
      {{"-P", "0x" + h + " "}, "zelcall: bad port '0x"},  // nothing after the last digit
      {{"-P", "1e3"}, "zelcall: bad port '1e3'\n"},
      {{"-P", "0xG"}, "zelcall: bad port '0xG'\n"},
      {{"-H", "127.0.0.1:0x0"}, "zelcall: bad host '127.0.0.1:0x0': the port is not 1-65535"},
  };
  const std::size_t before = calls();
  for (const auto& c : refused) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"IZELSimpleKernel", "GetKernelVersion"});
    const RunResult r = zelcall(args);
    EXPECT_EQ(r.exitCode, 2) << c.args.back();
    EXPECT_EQ(r.err.substr(0, std::string(c.message).size()), c.message);
  }
  RunOptions badEnv = cleanEnvironment();
  badEnv.set("ZEL_PORT", "$");
  const RunResult env = zelcall({"IZELSimpleKernel", "GetKernelVersion"}, badEnv);
  EXPECT_EQ(env.exitCode, 2);
  EXPECT_EQ(env.err.rfind("zelcall: bad port '$' in ZEL_PORT\n", 0), 0u) << env.err;
  EXPECT_EQ(calls(), before);
  EXPECT_EQ(calls(), std::size(accepted));
}

// A proxy server that refuses the connection is named, with its address, instead of the kernel.
TEST(ZelcallProxy, ARefusingProxyIsNamed) {
  const std::string proxyPort = std::to_string(zeltest::freePort());
  RunOptions options = cleanEnvironment();
  options.set("http_proxy", "http://127.0.0.1:" + proxyPort + "/");
  // Not a loopback host, so that the call goes through the proxy; never resolved here.
  const std::vector<std::string> args{"-H", "kernel.example", "IZELSimpleKernel", "GetKernelVersion"};
  const RunResult r = zelcall(args, options);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("zelcall: the proxy 127.0.0.1:" + proxyPort + " refused the connection: " +
                            zeltest::net::refusedText() + " - URL:http://kernel.example:3773/soap/IZELSimpleKernel",
                        0),
            0u)
      << r.err;

  std::vector<std::string> withJson = args;
  withJson.insert(withJson.begin(), "--json-errors");
  const zel::Json error = zel::Json::parse(zelcall(withJson, options).out)["error"];
  EXPECT_EQ(error["kind"], "transport");
  EXPECT_EQ(error["code"], 3);
  EXPECT_EQ(error["proxy"], "127.0.0.1:" + proxyPort);
}

}  // namespace
