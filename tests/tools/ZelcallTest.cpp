// zelcall as a user runs it: against the simulator (whose call log shows what arrived), a
// port nobody listens on, and a server whose answers are not SOAP.
#include "CallLog.h"
#include "FreePort.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"
#include "TestKernel.h"

#include "api/Registry.h"
#include "tools/common/JsonValues.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

using zeltest::RunResult;
using zeltools::Simulator;

// Runs the zelcall program as a child process and checks its exit code, stdout and stderr. Fixture
// tests start a simulator of their own and read its call log to see which requests arrived and how
// their values were decoded. The other tests set up the peer they need: a kernel that stays silent
// or answers slowly, a port with no listener, or a small server that sends fixed bytes. This
// helper puts the port in front of the arguments; tests that need an invalid port, the long
// options or no kernel at all start the program directly.
RunResult zelcall(std::uint16_t port, std::vector<std::string> args,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  // The port stands in front so that the last word of args is also last on the command line. The
  // row with a bare -H relies on this: with the port behind it, -H would take "-P" as its value.
  std::vector<std::string> argv{ZELCALL, "-P", std::to_string(port)};
  argv.insert(argv.end(), args.begin(), args.end());
  return zeltest::run(argv, limit);
}

// googletest builds a new fixture object for each test, so no test sees the variables, scripts or
// log lines left by another. Within one test the simulator keeps its state from call to call.
class ZelcallTest : public ::testing::Test {
 protected:
  ZelcallTest() : sim_({"--log", (dir_.path() / "calls.jsonl").string()}) {}

  // Reads the log file again at each call and returns what has been logged up to then. A test that
  // checks the number of lines has to take them before it makes further calls.
  std::vector<zel::Json> logLines() const { return zeltools::readCallLog(dir_.path() / "calls.jsonl"); }

  // Must stay declared before sim_: the constructor passes a path inside this directory to the
  // simulator, and members are destroyed in reverse order, so the simulator goes before the
  // directory that holds its log.
  zeltest::TempDir dir_;
  Simulator sim_;
};

// Each step runs after the ones before it against the same simulator (the built-in sample).
TEST_F(ZelcallTest, CallsAndPrintsResultsAndInOutValues) {
  // The IDs are deliberately not ascending, so the checks further down can tell the requested
  // order from a sorted one.
  const auto ids = dir_.write("ids.json", "[12348, 12345]");
  const struct {
    std::vector<std::string> args;
    // Null means that the step has only the general checks in the loop; the records of
    // GetVariables are looked at field by field at the end.
    const char* out;
  } steps[] = {
      {{"IZELSimpleKernel", "GetKernelVersion"}, R"({"result":516})"},
      {{"IZELVariableManager", "GetVariableID", "VarName=Kitchen"}, R"({"result":12345})"},
      {{"IZELVariableManager", "GetVariableID", "VarName=\"Counter\""}, R"({"result":12346})"},
      {{"IZELVariableManager", "GetVariableIDByName", "Name=Kitchen", "ParentID=0"}, R"({"result":12345})"},
      {{"IZELVariableManager", "WriteVariableString", "VariableID=12348", "VarValue=42"}, R"({"result":null})"},
      {{"IZELVariableManager", "ReadVariableString", "VariableID=12348"}, R"({"result":"42"})"},
      {{"IZELVariableManager", "WriteVariableString", "VariableID=12348", "VarValue=<&> ü"}, R"({"result":null})"},
      {{"IZELVariableManager", "ReadVariableStringEx", "VariableID=12348", "Base64Encoded=true"},
       R"({"result":"PCY+IMO8","Base64Encoded":true})"},
      {{"IZELVariableManager", "WriteVariableFloat", "VariableID=12347", "VarValue=1e-7"}, R"({"result":null})"},
      {{"IZELVariableManager", "ReadVariableFloat", "VariableID=12347"}, R"({"result":1e-07})"},
      {{"IZELVariableManager", "SetVariableCustomProfile", "VariableID=12345",
        R"(Profile={"ProfileName":"Switch","StepSize":0.1,"NamedValues":[{"Value":0,"Name":"off"},{"Value":1,"Name_":"on"}]})"},
       R"({"result":null})"},
      {{"IZELVariableManager", "GetVariables", "VariableIDs=@" + ids.string()}, nullptr},
      {{"IZELVariableManager", "CreateVariable", "VarType=vtInteger"}, R"({"result":10000})"},
      {{"IZELVariableManager", "GetVariableList"}, R"({"result":[10000,12345,12346,12347,12348,12349,12350]})"},
      {{"IZELScriptEngine", "ExecuteScript", "ScriptID=23456", "DoWait=true"}, R"({"result":"Hello world"})"},
      {{"IZELScriptEngine", "ExecuteScriptEx", "ScriptID=23456", "Sender=zelcall", "DoWait=true",
        R"(ExecuteInfo={"RequestMethod":"rmPOST","ScriptHeaders":["X: 1"]})"},
       R"({"result":null,"ExecuteInfo":{"RequestMethod":"rmPOST","QueryString":"","ServerVariables":[],)"
       R"("Cookies":"","ScriptResult":"Hello world","ScriptHeaders":["X: 1"]}})"},
  };
  // The order of the steps matters. ReadVariableString gives "42" because the step before wrote
  // it, still a string although it looks like a number. The ID 10000 heads the list because
  // CreateVariable ran just before. "PCY+IMO8" is the Base64 of the six UTF-8 bytes 3C 26 3E 20 C3
  // BC, the text written one step earlier.
  for (const auto& s : steps) {
    const RunResult r = zelcall(sim_.port(), s.args);
    // Ends the test at the first failure, since later steps read what earlier ones wrote and the
    // log indices below count on every step having arrived.
    ASSERT_EQ(r.exitCode, 0) << s.args[1] << ": " << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line";
    if (s.out != nullptr) {
      // Parsing and dumping both sides removes differences in blanks, while an integer and a
      // floating-point number still differ, as 0 and 0.0 are dumped differently.
      EXPECT_EQ(zel::Json::parse(r.out).dump(), zel::Json::parse(s.out).dump()) << s.args[1];
    }
  }
  // What the kernel received, decoded by its own reading of the request.
  const auto lines = logLines();
  // One log line for each step, so an index into steps is also an index into lines: 6 is the
  // second WriteVariableString, 10 the profile, 11 GetVariables and 12 CreateVariable. A step
  // inserted before these shifts the numbers below.
  ASSERT_EQ(lines.size(), std::size(steps));
  EXPECT_EQ(lines[6]["args"]["VarValue"], "<&> ü");
  // The step gave three members of the profile; the others arrive as empty strings and zeros, in
  // the record's own order. The first named value was given with "Name" and the second with
  // "Name_", and both arrive as "Name_".
  EXPECT_EQ(lines[10]["args"]["Profile"].dump(),
            R"({"ProfileName":"Switch","Prefix":"","Suffix":"","MinValue":0,"MaxValue":0,"StepSize":0.1,"Digits":0,)"
            R"("NamedValues":[{"Value":0,"Name_":"off"},{"Value":1,"Name_":"on"}]})");
  EXPECT_EQ(lines[11]["args"]["VariableIDs"].dump(), "[12348,12345]");
  EXPECT_EQ(lines[12]["args"]["VarType"], "vtInteger");
  // And what came back for the two records of GetVariables, in the requested order.
  const zel::Json got = zel::Json::parse(
      zelcall(sim_.port(), {"IZELVariableManager", "GetVariables", "VariableIDs=[12348,12345]"}).out)["result"];
  // The extra call is made after lines was read, so it does not disturb the count above. Record 0
  // is 12348, with the string of step 6; record 1 is 12345, with the profile of step 10.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["VariableValue"]["ValueString"], "<&> ü");
  EXPECT_EQ(got[1]["VariableProfile"]["NamedValues"][1]["Name_"], "on");
  // No step gave 12348 a profile, and a variable without one shows null, not a record of empty
  // members.
  EXPECT_TRUE(got[0]["VariableProfile"].is_null());
}

TEST_F(ZelcallTest, FaultExitsWithOneAndReportsTheFault) {
  const RunResult r = zelcall(sim_.port(), {"IZELVariableManager", "ReadVariableInteger", "VariableID=12345"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.empty());
  // Compared as a whole, so an added line fails too: this fault has neither a faultactor nor a
  // detail line.
  EXPECT_EQ(r.err,
            "zelcall: the kernel answered with a fault\nfaultcode: SOAP-ENV:Server\n"
            "faultstring: variable #12345 is of type vtBoolean, not vtInteger\n");
  // Its parameters at zero values: a missing parameter is refused before anything is sent.
  const RunResult other = zelcall(sim_.port(), {"--allow-missing", "IZELTimerPool", "CheckTimer"});
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_NE(other.err.find("faultstring: timer #0 does not exist\n"), std::string::npos) << other.err;
}

// Nothing that exits with 2 reaches the kernel.
TEST_F(ZelcallTest, BadArgumentsExitWithTwoAndSendNothing) {
  // A path in the test's own directory that is never written, so reading @FILE is sure to fail.
  const auto missing = (dir_.path() / "missing.json").string();
  const struct {
    std::vector<std::string> args;
    const char* message;
    // Rows that leave this out get true. Wrong names, options and forms of argument bring the
    // usage text; a well-formed NAME=VALUE whose value does not fit, such as 70000 for an
    // unsignedShort that ends at 65535, does not.
    bool usage = true;  // false: a value that cannot be used, told without the usage
  } cases[] = {
      {{}, "zelcall: SERVICE and OPERATION are needed"},
      {{"IZELVariableManager"}, "zelcall: SERVICE and OPERATION are needed"},
      {{"IZELNoSuch", "Op"}, "zelcall: no service 'IZELNoSuch'"},
      {{"IZELVariableManager", "ReadVariable"}, "zelcall: no operation 'ReadVariable' in IZELVariableManager"},
      {{"IZELVariableManager", "GetVariable", "ID=1"},
       "zelcall: GetVariable has no parameter 'ID' (its parameters: VariableID)"},
      {{"IZELVariableManager", "GetVariable", "VariableID=1", "VariableID=2"},
       "zelcall: parameter 'VariableID' is given twice"},
      {{"IZELVariableManager", "GetVariable", "VariableID"}, "zelcall: 'VariableID' is not NAME=VALUE"},
      {{"IZELVariableManager", "GetVariable", "=5"}, "zelcall: '=5' is not NAME=VALUE"},
      {{"IZELVariableManager", "GetVariable", "VariableID=70000"},
       "zelcall: VariableID: 70000 is out of range for unsignedShort",
       false},
      {{"IZELVariableManager", "GetVariable", "VariableID=abc"},
       "zelcall: VariableID: expected an integer of unsignedShort, got \"abc\"",
       false},
      {{"IZELVariableManager", "CreateVariable", "VarType=vtDate"},
       "zelcall: VarType: \"vtDate\" names no enumerator",
       false},
      {{"IZELVariableManager", "SetVariableCustomProfile", "Profile={\"Digits\":\"x\"}"},
       "zelcall: Profile.Digits: expected an integer of int",
       false},
      {{"IZELVariableManager", "GetVariables", "VariableIDs=@" + missing}, "zelcall: cannot read ", false},
      // A control character has no place in XML: refused before anything is sent.
      {{"IZELVariableManager", "WriteVariableString", "VariableID=1", "VarValue=\"a\\u0001b\""},
       "zelcall: Text cannot be sent to the kernel: control character U+0001",
       false},
      {{"--list", "IZELNoSuch"}, "zelcall: no service 'IZELNoSuch'"},
      {{"--bogus", "IZELSimpleKernel", "GetKernelVersion"}, "zelcall: unknown option '--bogus'"},
      {{"--instance", "65536", "IZELSimpleKernel", "GetKernelVersion"}, "zelcall: bad instance ID '65536'"},
      {{"-H"}, "zelcall: -H needs a value"},
  };
  for (const auto& c : cases) {
    const RunResult r = zelcall(sim_.port(), c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    // Searching backwards from position 0 can match at the very start alone, so the result is 0
    // exactly when stderr begins with the message. The same test for a beginning is used
    // throughout.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    // Compared with the flag in both directions: a missing usage text fails, and so does one
    // printed after a value error. The first and the general form are both looked for.
    EXPECT_EQ(r.err.find("usage: zelcall get [--json] NAME-OR-ID") != std::string::npos, c.usage) << r.err;
    EXPECT_EQ(r.err.find("       zelcall [-H HOST] [-P PORT]") != std::string::npos, c.usage) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // Started without the helper, whose port type cannot hold these values. 0 and 65536 lie just
  // outside the valid range of 1 to 65535; the last one is an argument that is present but empty.
  for (const char* port : {"0", "65536", "abc", "80x", ""}) {
    const RunResult r = zeltest::run({ZELCALL, "-P", port, "IZELSimpleKernel", "GetKernelVersion"});
    EXPECT_EQ(r.exitCode, 2) << port;
    EXPECT_EQ(r.err.rfind("zelcall: bad port '" + std::string(port) + "'", 0), 0u) << r.err;
  }
  // The simulator was up and the first loop named its port, so an empty log shows that the calls
  // were refused before sending and did not merely fail on the way.
  EXPECT_TRUE(logLines().empty());
}

// --timeout bounds the wait for the answer of every call, a script run that waits included.
TEST(Zelcall, TimeoutEndsTheWaitForASilentKernel) {
  zeltest::TestKernel silent;
  silent.setFallback(zeltest::Reply::never());
  const std::vector<std::string> calls[] = {
      {"IZELSimpleKernel", "GetKernelVersion"},
      {"IZELScriptEngine", "ExecuteScript", "ScriptID=23456", "DoWait=true"},
  };
  for (const auto& call : calls) {
    std::vector<std::string> args{"--timeout", "1"};
    args.insert(args.end(), call.begin(), call.end());
    const auto start = std::chrono::steady_clock::now();
    // The run limit is above the five seconds allowed below, so a late end of the wait shows up as
    // a failed time check.
    const RunResult r = zelcall(silent.port(), args, std::chrono::seconds(10));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 3) << call[1];
    // The lower bound shows that the program really waited its second and did not fail at once;
    // the upper one leaves room for starting a process on a busy machine.
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(
        r.err.rfind("zelcall: the kernel did not answer in time: Timed out after 1 s waiting for the answer - URL:", 0),
        0u)
        << r.err;
  }
  // One request for each of the two calls: a call that timed out is not sent again, which matters
  // for a script that may already be running.
  EXPECT_EQ(silent.requestCount(), 2u);
  for (const char* bad : {"-1", "x", ""}) {
    const RunResult r = zeltest::run({ZELCALL, "--timeout", bad, "IZELSimpleKernel", "GetKernelVersion"});
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_EQ(r.err.rfind("zelcall: bad time-out '" + std::string(bad) + "'", 0), 0u) << r.err;
  }
}

// --max-time bounds the whole call, however slowly the answer drips; a bad value is a usage error.
TEST(Zelcall, MaxTimeEndsADrippingAnswer) {
  zeltest::TestKernel dripping;
  dripping.setFallback(zeltest::Reply::soap(zeltest::soapResponse("GetKernelVersionResponse", "<return>7</return>"))
                           .drip(std::chrono::milliseconds(20), 0, true));
  const auto start = std::chrono::steady_clock::now();
  const RunResult r =
      zelcall(dripping.port(), {"--max-time", "0.5", "IZELSimpleKernel", "GetKernelVersion"}, std::chrono::seconds(10));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exitCode, 3) << r.err;
  // Together with "0.5 s" in the message this shows that fractions of a second are kept, neither
  // cut to 0 nor rounded up to 1.
  EXPECT_GE(took, std::chrono::milliseconds(500));
  EXPECT_LT(took, std::chrono::seconds(4)) << "not the whole answer's time";
  EXPECT_EQ(
      r.err.rfind("zelcall: the kernel did not answer in time: Timed out after 0.5 s for the whole call - URL:", 0), 0u)
      << r.err;
  for (const char* bad : {"-1", "x", ""}) {
    const RunResult b = zeltest::run({ZELCALL, "--max-time", bad, "IZELSimpleKernel", "GetKernelVersion"});
    EXPECT_EQ(b.exitCode, 2) << bad;
    EXPECT_EQ(b.err.rfind("zelcall: bad maximum time '" + std::string(bad) + "'", 0), 0u) << b.err;
  }
}

TEST(Zelcall, TransportFailureExitsWithThree) {
  const std::uint16_t port = zeltest::freePort();
  const RunResult r = zelcall(port, {"IZELSimpleKernel", "GetKernelVersion"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(r.err.rfind("zelcall: the kernel refused the connection (is it running on 127.0.0.1:" +
                            std::to_string(port) + "?): " + zeltest::net::refusedText() + " - URL:",
                        0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find("URL:http://127.0.0.1:" + std::to_string(port) + "/soap/IZELSimpleKernel"), std::string::npos)
      << r.err;
}

// Answers every request on the loopback with the same bytes and closes.
class CannedServer {
 public:
  // Listening starts before the thread does, so port() is valid and a client can connect as soon
  // as the constructor returns, even if the thread has not reached accept yet. The thread then
  // serves one connection at a time.
  explicit CannedServer(std::string answer) : answer_(std::move(answer)) {
    fd_ = zeltest::listenOnLoopback(port_);
    thread_ = std::thread([this] {
      for (;;) {
        const zeltest::net::Handle c = zeltest::net::accept(fd_);
        // The way out of the loop: accept fails once the destructor has closed the listener.
        if (c == zeltest::net::kNone) return;
        std::string in;
        char buf[4096];
        // The whole request (headers and the Content-Length body) before the answer.
        for (;;) {
          // Reading goes on until the request is complete, because closing a socket with unread
          // input can make TCP reset the connection and lose the answer on its way to the client.
          const std::size_t end = in.find("\r\n\r\n");
          if (end != std::string::npos) {
            const std::size_t cl = in.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", and stoul stops at the line end after the
            // digits. Without that header the body counts as empty.
            const std::size_t length = cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16));
            // The 4 is the blank line's "\r\n\r\n". With it found at 200 and a body of 300 bytes,
            // the request is complete at 504 bytes.
            if (in.size() >= end + 4 + length) break;
          }
          const long n = zeltest::net::receive(c, buf, sizeof buf);
          // The client closed or the read failed: no more will come, so waiting for the rest would
          // never end.
          if (n <= 0) break;
          in.append(buf, static_cast<std::size_t>(n));
        }
        zeltest::net::send(c, answer_.data(), answer_.size());
        zeltest::net::close(c);
      }
    });
  }
  ~CannedServer() {
    // Wakes the accept that waits, which then fails on the closed listener.
    zeltest::net::shutdown(fd_);
    zeltest::net::close(fd_);
    zeltest::net::poke(port_);
    // Comes last: the loop uses fd_ and answer_ until it returns, and destroying a std::thread
    // that is still joinable ends the program.
    thread_.join();
  }
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  std::string answer_;
  zeltest::net::Handle fd_ = zeltest::net::kNone;
  std::uint16_t port_ = 0;
  // Holds a pointer to this object, so the server must stay where it was built; the tests keep it
  // as a local variable.
  std::thread thread_;
};

// The length is counted in bytes from the body, so "this is not xml" gives 15 and an empty body 0.
// "Connection: close" matches the server, which closes after each answer.
std::string httpAnswer(const std::string& status, const std::string& contentType, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(Zelcall, UnreadableAnswersExitWithFourAndHttpErrorsWithThree) {
  // Well-formed XML and a proper envelope, but the response holds two elements, a and b, for an
  // operation with a single result. It shows that exit code 4 also covers answers that fail only
  // when the result is looked for.
  const std::string envelope =
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
      "<R><a>1</a><b>2</b></R></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  const struct {
    std::string answer;
    int exitCode;
    const char* message;
  } cases[] = {
      {httpAnswer("200 OK", "text/xml", "this is not xml"), 4, "zelcall: the kernel's answer cannot be read: "},
      {httpAnswer("200 OK", "text/xml", "<other/>"), 4,
       "zelcall: the kernel's answer cannot be read: Dokumentelement "
       "http://schemas.xmlsoap.org/soap/envelope/:Envelope "
       "erwartet"},
      {httpAnswer("200 OK", "text/xml", envelope), 4,
       "zelcall: the kernel's answer cannot be read: SOAP-Antwortpaket: Ergebniselement erwartet"},
      {httpAnswer("404 Not Found", "text/xml", ""), 3,
       "zelcall: the server answered with HTTP status 404 (no such service at this address): Not Found (404)"},
      {httpAnswer("200 OK", "text/html", "<html/>"), 3,
       "zelcall: the answer is not SOAP (its content type is not text/xml): Empfang von Inhalt mit ungültigen "
       "Einstellungen für Inhaltstyp: text/html"},
  };
  // Code 4 needs an answer with status 200 and type text/xml whose content cannot be used. A wrong
  // status or content type is code 3, and the status decides first: the 404 has an empty body,
  // which is no XML either.
  for (const auto& c : cases) {
    CannedServer server(c.answer);
    const RunResult r = zelcall(server.port(), {"IZELSimpleKernel", "GetKernelVersion"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(Zelcall, ListsEveryOperationFromTheTables) {
  const RunResult all = zeltest::run({ZELCALL, "--list"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  std::istringstream in(all.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Walks the printed lines in step with the tables. Each access is preceded by an ASSERT_LT,
  // since a list that is too short would otherwise be read past its end.
  std::size_t i = 0;
  for (const zel::ServiceInfo* s : zel::allServices()) {
    // A blank line separates services, so none is expected before the first.
    if (i > 0) {
      ASSERT_LT(i, lines.size());
      EXPECT_EQ(lines[i++], "");
    }
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i++], s->name);
    for (const zel::OperationInfo& op : s->operations) {
      ASSERT_LT(i, lines.size());
      // The parenthesis makes the whole name count: "  GetVariable(" does not match the line of
      // GetVariableID.
      EXPECT_EQ(lines[i++].rfind("  " + std::string(op.name) + "(", 0), 0u);
    }
  }
  // Nothing may follow the last operation.
  EXPECT_EQ(i, lines.size());

  const RunResult one = zeltest::run({ZELCALL, "--list", "IZELVariableManager"});
  ASSERT_EQ(one.exitCode, 0);
  // Samples of each form of signature: with and without a result, an in-out parameter, arrays, no
  // parameters, and a parameter whose name on the wire differs.
  for (const char* line : {
           "IZELVariableManager\n",
           "  CreateVariable(VarType: TZELVarType): unsignedShort\n",
           "  DeleteVariable(VariableID: unsignedShort)\n",
           "  SetVariableCustomProfile(VariableID: unsignedShort, Profile: TZELVarProfile)\n",
           "  ReadVariableStringEx(VariableID: unsignedShort, inout Base64Encoded: boolean): string\n",
           "  GetVariable(VariableID: unsignedShort): TZELVariable\n",
           "  GetVariables(VariableIDs: unsignedShort[]): TZELVariable[]\n",
           "  GetVariableList(): unsignedShort[]\n",
           "  GetVariableIDByName(Name_ [wire Name]: string, ParentID: unsignedShort): unsignedShort\n",
       })
    EXPECT_NE(one.out.find(line), std::string::npos) << line;
  // One line for each operation and one for the service's name.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'),
            static_cast<long>(zel::findService("IZELVariableManager")->operations.size() + 1));
}

TEST(Zelcall, HelpDocumentsTheExitCodes) {
  const RunResult r = zeltest::run({ZELCALL, "--help"});
  EXPECT_EQ(r.exitCode, 0);
  // The first text is the complete usage block up to its blank line, so a new or moved option has
  // to be entered here as well. The others may stand anywhere in the help.
  for (const char* text :
       {"usage: zelcall get [--json] NAME-OR-ID ...\n"
        "       zelcall set NAME-OR-ID VALUE [NAME-OR-ID VALUE ...]\n"
        "       zelcall run [--no-wait] NAME-OR-ID\n"
        "       zelcall watch [--json] [--initial] [--count N] [--max-wait SECONDS] [--poll SECONDS] [--interval "
        "SECONDS] [--no-reconnect] [NAME-OR-ID ...]\n"
        "       zelcall wait [--max-wait SECONDS] [--poll SECONDS] [--interval SECONDS] [--no-reconnect] NAME-OR-ID "
        "VALUE\n"
        "       zelcall [-H HOST] [-P PORT] [--instance N] [--timeout SECONDS] [--connect-timeout SECONDS] "
        "[--max-time SECONDS] [-v] [--user NAME] "
        "[--allow-missing] [--pretty] [--raw] [--json-errors] SERVICE OPERATION [NAME=VALUE ...]\n"
        "       zelcall --list [SERVICE]\n"
        "       zelcall --describe NAME\n"
        "       zelcall --completion SHELL\n"
        "       zelcall --help | --version\n\n",
        "  -v, --trace", "      --user NAME", "~/.netrc", "zelcall --list [SERVICE]", "  0  success",
        "  1  the kernel answered with a fault", "  2  bad arguments", "  3  transport failure",
        "  4  the kernel's answer could not be read", "  6  watch or wait: the time limit", "default 127.0.0.1",
        "default 3773", "@FILE", "{\"type\": \"xsd:short\", \"value\": 5}"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

// The long option forms, and a host that is not the simulator's.
TEST_F(ZelcallTest, HostAndInstanceOptions) {
  const RunResult r = zeltest::run({ZELCALL, "-H", "127.0.0.1", "--port", std::to_string(sim_.port()), "--instance",
                                    "77", "IZELSimpleKernel", "GetKernelRunlevel"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"result\":1}\n");
  const RunResult wrongHost = zeltest::run(
      {ZELCALL, "--host", "127.0.0.2", "-P", std::to_string(sim_.port()), "IZELSimpleKernel", "GetKernelRunlevel"});
  EXPECT_EQ(wrongHost.exitCode, 3);
  // The one line is the first call's; the second did not reach the simulator.
  ASSERT_EQ(logLines().size(), 1u);
}

}  // namespace
