// zel-mqtt's parts on their own: the broker URL, the configuration file, the components of the
// discovery.
#include "TempDir.h"

#include "cli/CommandLineError.h"
#include "tools/mqtt/BrokerUrl.h"
#include "tools/mqtt/Discovery.h"
#include "tools/mqtt/MqttOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zel::mqtt::BrokerUrl;

// A URL without a port gets 1883 for mqtt and 8883 for mqtts. The scheme may be in capitals, a
// closing slash is accepted, and an IPv6 host loses its brackets: the colons inside [fe80::1] are
// not taken for the start of a port.
TEST(BrokerUrl, HostPortAndScheme) {
  const struct {
    const char* text;
    bool tls;
    const char* host;
    int port;
  } cases[] = {
      {"mqtt://127.0.0.1", false, "127.0.0.1", 1883}, {"mqtt://hub:1884", false, "hub", 1884},
      {"MQTTS://hub.lan", true, "hub.lan", 8883},     {"mqtts://hub.lan:8884/", true, "hub.lan", 8884},
      {"mqtt://[::1]:1885", false, "::1", 1885},      {"mqtt://[fe80::1]", false, "fe80::1", 1883},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const BrokerUrl url = zel::mqtt::parseBrokerUrl(c.text);
    EXPECT_EQ(url.tls, c.tls);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
  }
}

TEST(BrokerUrl, RefusedWithTheReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"hub:1883", "no broker URL"},          {"http://hub", "mqtt:// or mqtts://"},
      {"mqtt://", "host and a port only"},    {"mqtt://hub:0", "not 1-65535"},
      {"mqtt://hub:70000", "not 1-65535"},    {"mqtt://hub:", "not 1-65535"},
      {"mqtt://user@hub", "host and a port"}, {"mqtt://hub/topic", "host and a port"},
      {"mqtt://[::1", "closing ]"},           {"mqtt://[::1]x", "only :PORT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      zel::mqtt::parseBrokerUrl(c.text);
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(ConfigFile, LinesBecomeOptions) {
  // The first blank ends the option's name and the rest of the line is one value, so "Outside
  // Lights,Meters" stays a single word. A name of one letter gets one dash, a longer one two.
  // Comments, empty lines, outer blanks and the carriage return leave no trace.
  const std::vector<std::string> words = zel::mqtt::configWords(
      "# the bridge\n"
      "host 192.168.1.20\r\n"
      "\n"
      "  --broker   mqtt://hub:1884  \n"
      "no-discovery\n"
      "read-only Outside Lights,Meters\n"
      "v\n",
      "zel-mqtt.conf");
  EXPECT_EQ(words, (std::vector<std::string>{"--host", "192.168.1.20", "--broker", "mqtt://hub:1884", "--no-discovery",
                                             "--read-only", "Outside Lights,Meters", "-v"}));
  // A configuration file may not name another one.
  EXPECT_THROW(zel::mqtt::configWords("config other.conf\n", "zel-mqtt.conf"), zel::cli::CommandLineError);
}

// The file's options first, the command line's after them: the command line wins.
TEST(ConfigFile, CommandLineWins) {
  const zeltest::TempDir dir;
  const std::string file =
      dir.write("zel-mqtt.conf", "broker mqtt://hub:1884\nbase house\nkernel-id attic\npoll 2\n").string();
  // Only base is given in both places, so "home" must replace "house", while broker, kernel-id and
  // poll come through from the file.
  std::vector<std::string> words{"--config", file, "--base", "home", "-P", "4000"};
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must therefore stay alive and unchanged
  // until parsing is done.
  for (std::string& w : words) argv.push_back(w.data());
  const zel::mqtt::Settings s = zel::mqtt::parseCommandLine(argv);
  EXPECT_EQ(s.broker.host, "hub");
  EXPECT_EQ(s.broker.port, 1884);
  EXPECT_EQ(s.base, "home");
  EXPECT_EQ(s.kernelId, "attic");
  EXPECT_EQ(s.kernel.port, 4000);
  // poll counts in seconds: 2 becomes 2000 ms.
  EXPECT_EQ(s.poll, std::chrono::milliseconds(2000));

  // In MQTT "+" is a wildcard for subscriptions and cannot stand in a topic that is published to.
  const std::string bad = dir.write("bad.conf", "base a/+/b\n").string();
  std::vector<std::string> badWords{"--config", bad};
  std::vector<char*> badArgv;
  for (std::string& w : badWords) badArgv.push_back(w.data());
  EXPECT_THROW(zel::mqtt::parseCommandLine(badArgv), zel::cli::CommandLineError);
}

TEST(KernelId, FromHostAndPort) {
  EXPECT_EQ(zel::mqtt::defaultKernelId("192.168.1.20", 3773), "zel_192_168_1_20_3773");
  // Brackets and colons each turn into an underscore: "[::1]" gives "___1_", which between "zel_"
  // and "_3773" makes four underscores before the 1 and two after it.
  EXPECT_EQ(zel::mqtt::defaultKernelId("[::1]", 3773), "zel____1__3773");
}

// The component of each kind of variable, read-only or not, with a range or without.
TEST(Discovery, ComponentPerKind) {
  // Being read-only outweighs a range: an integer with both is a sensor. A writable integer or
  // float without a range is a sensor too.
  const zel::mqtt::NumberRange range{0, 10, 1};
  const struct {
    TZELVarType type;
    bool readOnly;
    bool ranged;
    const char* component;
  } cases[] = {
      {vtBoolean, false, false, "switch"}, {vtBoolean, true, false, "binary_sensor"},
      {vtInteger, false, true, "number"},  {vtInteger, false, false, "sensor"},
      {vtInteger, true, true, "sensor"},   {vtFloat, false, true, "number"},
      {vtFloat, false, false, "sensor"},   {vtString, false, false, "text"},
      {vtString, true, false, "sensor"},   {vtVariant, false, false, ""},
      {vtArray, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    zel::mqtt::VariableEntity v;
    v.id = 12345;
    v.type = c.type;
    v.readOnly = c.readOnly;
    if (c.ranged) v.range = range;
    EXPECT_EQ(zel::mqtt::componentOf(v), c.component);
    // An empty component stands for a variable without an entity, and variableConfig() must then
    // return nothing.
    EXPECT_EQ(zel::mqtt::variableConfig({}, v).has_value(), *c.component != '\0');
  }
}

TEST(Discovery, RangeFromTheProfile) {
  TZELVarProfile p;
  EXPECT_FALSE(zel::mqtt::rangeOf(nullptr, vtInteger));
  EXPECT_FALSE(zel::mqtt::rangeOf(&p, vtInteger));  // 0 to 0: none
  p.MinValue = -5;
  p.MaxValue = 5;
  const auto r = zel::mqtt::rangeOf(&p, vtFloat);
  // Asserted, not just expected, because the lines below dereference the optional.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->min, -5);
  EXPECT_EQ(r->max, 5);
  EXPECT_DOUBLE_EQ(r->step, 0.1);  // no step in the profile: a float's tenth
  // A step in the profile is passed on even for an integer, without rounding. 0.5 is exact in
  // binary, so a plain comparison will do, unlike for 0.1 above.
  p.StepSize = 0.5F;
  EXPECT_EQ(zel::mqtt::rangeOf(&p, vtInteger)->step, 0.5);
}

}  // namespace
