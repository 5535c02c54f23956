// zel-mqtt end to end: the real program between Debian's mosquitto and the simulator, each a
// process of the test. The simulator serves the house below: a variable of each type, one
// whose writes fail, and two scripts, one of which fails.
#include "Broker.h"
#include "CallLog.h"
#include "Observer.h"
#include "Process.h"
#include "Simulator.h"
#include "TempDir.h"

#include "api/UZELObjectManager.h"
#include "api/UZELVariableManager.h"
#include "kernel/UZELKernel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using zeltools::Broker;
using zeltools::Observer;
using zeltools::Simulator;

constexpr const char* kHouse = R"({
  "version": 516, "kernel_dir": "/zel/", "runlevel": 1, "licensee": "", "live_update_version": "",
  "categories": [{"id": 30001, "name": "Garden"}],
  "variables": [
    {"id": 10001, "name": "Lamp", "type": "vtBoolean", "value": false},
    {"id": 10002, "name": "Dimmer", "type": "vtInteger", "value": 10,
     "profile": {"ProfileName": "~Intensity", "Suffix": " %", "MinValue": 0, "MaxValue": 100, "StepSize": 5}},
    {"id": 10003, "name": "Energy", "type": "vtFloat", "value": 1.5},
    {"id": 10004, "name": "Note", "type": "vtString", "value": "hi"},
    {"id": 10005, "name": "Anything", "type": "vtVariant", "value": 7},
    {"id": 10006, "name": "Stuck", "type": "vtInteger", "value": 3},
    {"id": 10007, "name": "Rain", "type": "vtBoolean", "value": true, "parent": 30001}
  ],
  "scripts": [
    {"id": 20001, "name": "Hello", "output": "Hello world", "file": "Hello.php"},
    {"id": 20002, "name": "Broken", "output": "", "file": "Broken.php"}
  ],
  "faults": {"write": [10006], "execute": [20002]}
})";

// Polls the file until it holds the text; false when it does not in time.
bool waitForText(const std::filesystem::path& file, const std::string& text, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (zeltest::readFile(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class ZelMqttTest : public ::testing::Test {
 protected:
  ZelMqttTest() : house_(dir_.write("house.json", kHouse)) { startKernel(); }

  void startKernel(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--log", (dir_.path() / "calls.jsonl").string()};
    if (kernelPort_ != 0) args.insert(args.end(), {"--port", std::to_string(kernelPort_)});
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(house_.string());
    sim_ = std::make_unique<Simulator>(args);
    kernelPort_ = sim_->port();
  }

  // The bridge on the broker, following the kernel's message session and reading the lists
  // again soon, so that tests wait briefly; ready once the kernel's state is published.
  void startBridge(const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv{
        ZEL_MQTT, "-P", std::to_string(kernelPort_), "--broker", url(), "--rescan", "0.3", "--kernel-id", "house"};
    argv.insert(argv.end(), more.begin(), more.end());
    bridge_ = std::make_unique<zeltest::Child>(argv, false, (dir_.path() / "bridge.log").string());
    ASSERT_TRUE(observer().waitFor("zel/bridge/state", "online")) << log();
    ASSERT_TRUE(observer().waitFor("zel/variable/10001", [](const std::string& p) { return !p.empty(); })) << log();
  }

  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(broker_.port()); }
  std::string log() const { return zeltest::readFile(dir_.path() / "bridge.log"); }
  Observer& observer() {
    if (!observer_) observer_ = std::make_unique<Observer>(broker_.port());
    return *observer_;
  }
  zel::TZELKernel kernel() const { return zel::TZELKernel("127.0.0.1", kernelPort_); }

  // The write operations the kernel was asked for, with their variable IDs.
  std::vector<std::string> writes() const {
    std::vector<std::string> found;
    for (const zel::Json& call : zeltools::readCallLog(dir_.path() / "calls.jsonl")) {
      const std::string op = call["operation"].get<std::string>();
      if (op.starts_with("WriteVariable")) found.push_back(op + " " + call["args"]["VariableID"].dump());
    }
    return found;
  }

  zeltest::TempDir dir_;
  std::filesystem::path house_;
  std::uint16_t kernelPort_ = 0;
  std::unique_ptr<Simulator> sim_;
  Broker broker_;
  std::unique_ptr<Observer> observer_;
  std::unique_ptr<zeltest::Child> bridge_;
};

// A write by another client appears on the variable's topic, retained, for each type.
TEST_F(ZelMqttTest, WritesByOthersArePublishedRetained) {
  startBridge();
  const struct {
    std::uint16_t id;
    void (*write)(IZELVariableManager& v);
    const char* payload;
  } cases[] = {
      {10001, [](IZELVariableManager& v) { v.WriteVariableBoolean(10001, true); }, "true"},
      {10002, [](IZELVariableManager& v) { v.WriteVariableInteger(10002, -42); }, "-42"},
      {10003, [](IZELVariableManager& v) { v.WriteVariableFloat(10003, 2.25); }, "2.25"},
      {10004, [](IZELVariableManager& v) { v.WriteVariableString(10004, "a/b +#"); }, "a/b +#"},
  };
  zel::TZELKernel k = kernel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const std::size_t from = observer().mark();
    c.write(*k.GetVariableManager());
    const std::string topic = "zel/variable/" + std::to_string(c.id);
    EXPECT_TRUE(observer().waitFor(topic, c.payload, from)) << log();
    EXPECT_EQ(zeltools::retained(broker_.port(), topic), c.payload);
  }
}

// A set for each type is written with the operation of that type, and the new state follows.
TEST_F(ZelMqttTest, SetWritesByTheVariablesType) {
  startBridge();
  const struct {
    std::uint16_t id;
    const char* payload;
    const char* operation;
    const char* state;
  } cases[] = {
      {10001, "TRUE", "WriteVariableBoolean", "true"},
      {10002, "$1F", "WriteVariableInteger", "31"},
      {10003, "-0.5", "WriteVariableFloat", "-0.5"},
      {10004, "Grüße", "WriteVariableString", "Grüße"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const std::size_t from = observer().mark();
    const std::string topic = "zel/variable/" + std::to_string(c.id);
    observer().publish(topic + "/set", c.payload);
    EXPECT_TRUE(observer().waitFor(topic, c.state, from)) << log();
    const std::vector<std::string> w = writes();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back(), std::string(c.operation) + " " + std::to_string(c.id));
  }
}

// A set that cannot be done publishes an error naming the variable and the reason, publishes
// the kernel's value again and changes nothing.
TEST_F(ZelMqttTest, RefusedSetsSayWhyAndChangeNothing) {
  startBridge({"--read-only", "Garden"});
  const struct {
    std::uint16_t id;
    const char* payload;
    const char* reason;  // a part of it
    const char* state;
    bool written;  // the kernel was asked (and refused)
  } cases[] = {
      {10002, "ten", "'ten' is not a valid integer value", "10", false},
      {10005, "8", "vtVariant", "7", false},
      {10006, "4", "the write failed", "3", true},
      {10007, "false", "read-only", "true", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const std::size_t before = writes().size();
    const std::size_t from = observer().mark();
    const std::string topic = "zel/variable/" + std::to_string(c.id);
    observer().publish(topic + "/set", c.payload);
    const auto error = observer().waitFor(
        "zel/bridge/error", [](const std::string&) { return true; }, from);
    ASSERT_TRUE(error) << log();
    const zel::Json e = zel::Json::parse(error->payload);
    EXPECT_EQ(e["id"], c.id);
    EXPECT_EQ(e["topic"], topic + "/set");
    EXPECT_NE(e["reason"].get<std::string>().find(c.reason), std::string::npos) << e.dump();
    EXPECT_TRUE(observer().waitFor(topic, c.state, from));
    EXPECT_EQ(writes().size(), before + (c.written ? 1 : 0));
    EXPECT_EQ(zeltools::retained(broker_.port(), topic), c.state);
  }
}

// A run waits for the script and publishes its output; nowait only starts it; a failed run is an error.
TEST_F(ZelMqttTest, RunPublishesTheOutput) {
  startBridge();
  std::size_t from = observer().mark();
  observer().publish("zel/script/20001/run", "");
  EXPECT_TRUE(observer().waitFor("zel/script/20001/output", "Hello world", from)) << log();

  from = observer().mark();
  observer().publish("zel/script/20002/run", "");
  const auto error = observer().waitFor(
      "zel/bridge/error", [](const std::string&) { return true; }, from);
  ASSERT_TRUE(error) << log();
  EXPECT_EQ(zel::Json::parse(error->payload)["name"], "Broken");

  from = observer().mark();
  observer().publish("zel/script/20001/run", "nowait");
  observer().publish("zel/script/20001/run", "");
  // The run that waited is the only one that has output to publish.
  EXPECT_TRUE(observer().waitFor("zel/script/20001/output", "Hello world", from));
  EXPECT_EQ(observer().on("zel/script/20001/output", from, std::chrono::milliseconds(100)).size(), 1u);
}

// Home Assistant's discovery: each kind of entity under its component, retained, with the keys
// its MQTT integration requires and those the bridge needs for it to work. "required" is
// written from Home Assistant's documentation of each MQTT platform (the keys it marks Required:
// state_topic for sensor and binary_sensor, command_topic for number, text and button; a device
// needs identifiers or connections, an origin its name); "used" are the bridge's own.
TEST_F(ZelMqttTest, DiscoveryHasTheKeysHomeAssistantRequires) {
  startBridge({"--read-only", "Garden"});
  const std::vector<std::string> shared{"name", "unique_id", "device", "origin", "availability_topic"};
  const struct {
    const char* topic;
    std::vector<std::string> required;
    std::vector<std::string> used;
    const char* name;
  } cases[] = {
      {"homeassistant/switch/house/10001/config",
       {},
       {"command_topic", "state_topic", "payload_on", "payload_off"},
       "Lamp"},
      {"homeassistant/number/house/10002/config", {"command_topic"}, {"state_topic", "min", "max", "step"}, "Dimmer"},
      {"homeassistant/sensor/house/10003/config", {"state_topic"}, {}, "Energy"},
      {"homeassistant/text/house/10004/config", {"command_topic"}, {"state_topic"}, "Note"},
      {"homeassistant/binary_sensor/house/10007/config", {"state_topic"}, {"payload_on", "payload_off"}, "Rain"},
      {"homeassistant/button/house/20001/config", {"command_topic"}, {"payload_press"}, "Hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    const std::optional<std::string> config = zeltools::retained(broker_.port(), c.topic);
    ASSERT_TRUE(config) << log();
    const zel::Json j = zel::Json::parse(*config);
    for (const auto* keys : {&shared, &c.required, &c.used})
      for (const std::string& key : *keys) EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["name"], c.name);
    EXPECT_EQ(j["availability_topic"], "zel/bridge/state");
    EXPECT_EQ(j["device"]["identifiers"], zel::Json::array({"house"}));
    EXPECT_EQ(j["device"]["sw_version"], "516");
    EXPECT_TRUE(j["origin"].contains("name"));
    EXPECT_TRUE(j["unique_id"].get<std::string>().starts_with("house_"));
  }
  const zel::Json dimmer = zel::Json::parse(*zeltools::retained(broker_.port(), cases[1].topic));
  EXPECT_EQ(dimmer["min"], 0);
  EXPECT_EQ(dimmer["max"], 100);
  EXPECT_EQ(dimmer["step"], 5);
  EXPECT_EQ(dimmer["unit_of_measurement"], "%");
  // A variant has no entity.
  EXPECT_EQ(observer().on("homeassistant/sensor/house/10005/config", 0, std::chrono::milliseconds(0)).size(), 0u);
}

// Home Assistant coming online again gets every config again; a variable deleted has its
// config and state cleared.
TEST_F(ZelMqttTest, DiscoveryFollowsHomeAssistantAndTheKernel) {
  startBridge();
  std::size_t from = observer().mark();
  observer().publish("homeassistant/status", "online");
  EXPECT_TRUE(observer().waitFor(
      "homeassistant/switch/house/10001/config", [](const std::string& p) { return !p.empty(); }, from));
  EXPECT_TRUE(observer().waitFor(
      "homeassistant/button/house/20001/config", [](const std::string& p) { return !p.empty(); }, from));

  from = observer().mark();
  kernel().GetVariableManager()->DeleteVariable(10003);
  EXPECT_TRUE(observer().waitFor("homeassistant/sensor/house/10003/config", "", from)) << log();
  EXPECT_TRUE(observer().waitFor("zel/variable/10003", "", from));
  EXPECT_FALSE(zeltools::retained(broker_.port(), "homeassistant/sensor/house/10003/config"));
}

// The broker restarted (its retained messages lost): the bridge connects again, publishes the
// state and the discovery again, and a set works again.
TEST_F(ZelMqttTest, BrokerRestartedBringsEverythingBack) {
  startBridge();
  observer_.reset();
  broker_.restart();
  EXPECT_TRUE(observer().waitFor("zel/bridge/state", "online", 0, std::chrono::seconds(8))) << log();
  EXPECT_TRUE(
      observer().waitFor("homeassistant/switch/house/10001/config", [](const std::string& p) { return !p.empty(); }));
  EXPECT_TRUE(observer().waitFor("zel/variable/10002", "10"));
  const std::size_t from = observer().mark();
  observer().publish("zel/variable/10002/set", "55");
  EXPECT_TRUE(observer().waitFor("zel/variable/10002", "55", from)) << log();
}

// A broker that comes up after the bridge (as at boot): the bridge keeps trying and gets there.
TEST_F(ZelMqttTest, BrokerStartedAfterTheBridge) {
  broker_.stop();
  bridge_ = std::make_unique<zeltest::Child>(
      std::vector<std::string>{ZEL_MQTT, "-P", std::to_string(kernelPort_), "--broker", url()}, false,
      (dir_.path() / "bridge.log").string());
  ASSERT_TRUE(waitForText(dir_.path() / "bridge.log", "trying again", std::chrono::seconds(5))) << log();
  broker_.restart();
  EXPECT_TRUE(observer().waitFor("zel/bridge/state", "online", 0, std::chrono::seconds(8))) << log();
  EXPECT_TRUE(observer().waitFor("zel/variable/10004", "hi"));
}

// The kernel stopped: offline, and a set is refused at once; started again (with what was
// written while it was away): online and that value.
TEST_F(ZelMqttTest, KernelAwayAndBack) {
  startBridge();
  std::size_t from = observer().mark();
  sim_.reset();
  ASSERT_TRUE(observer().waitFor("zel/bridge/state", "offline", from)) << log();
  from = observer().mark();
  observer().publish("zel/variable/10001/set", "true");
  const auto error = observer().waitFor(
      "zel/bridge/error", [](const std::string&) { return true; }, from);
  ASSERT_TRUE(error);
  EXPECT_NE(error->payload.find("cannot be reached"), std::string::npos) << error->payload;

  from = observer().mark();
  startKernel();
  kernel().GetVariableManager()->WriteVariableString(10004, "while away");
  EXPECT_TRUE(observer().waitFor("zel/bridge/state", "online", from, std::chrono::seconds(8))) << log();
  EXPECT_TRUE(observer().waitFor("zel/variable/10004", "while away", from));
  // The set refused while the kernel was away was not kept for later.
  EXPECT_EQ(zeltools::retained(broker_.port(), "zel/variable/10001"), "false");
}

// Killed without a word: the broker publishes the last will. Stopped by SIGTERM: offline, exit 0.
TEST_F(ZelMqttTest, OfflineWhenTheBridgeEnds) {
  for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    startBridge();
    const std::size_t from = observer().mark();
    const int code = bridge_->stop(signal);
    if (signal != SIGKILL) {
      EXPECT_EQ(code, 0) << log();
    }
    EXPECT_TRUE(observer().waitFor("zel/bridge/state", "offline", from));
    EXPECT_EQ(zeltools::retained(broker_.port(), "zel/bridge/state"), "offline");
    observer_.reset();
  }
}

// A kernel whose sessions say nothing: --poll reads every variable that often.
TEST_F(ZelMqttTest, PollingForAKernelWithoutSessions) {
  sim_.reset();
  startKernel({"--no-sessions"});
  startBridge({"--poll", "0.05"});
  const std::size_t from = observer().mark();
  kernel().GetVariableManager()->WriteVariableInteger(10002, 77);
  EXPECT_TRUE(observer().waitFor("zel/variable/10002", "77", from)) << log();
}

// JSON states carry the name, ID, type, value and times.
TEST_F(ZelMqttTest, JsonStates) {
  startBridge({"--json", "--variables", "Note,10001", "--mqtt-version", "5"});
  const auto lamp = observer().waitFor("zel/variable/10001", [](const std::string&) { return true; });
  ASSERT_TRUE(lamp);
  const zel::Json j = zel::Json::parse(lamp->payload);
  EXPECT_EQ(j["name"], "Lamp");
  EXPECT_EQ(j["id"], 10001);
  EXPECT_EQ(j["type"], "vtBoolean");
  EXPECT_EQ(j["value"], false);
  EXPECT_TRUE(j.contains("updated") && j.contains("changed"));
  // Only the variables asked for, and no scripts.
  EXPECT_FALSE(zeltools::retained(broker_.port(), "zel/variable/10002"));
  EXPECT_FALSE(zeltools::retained(broker_.port(), "homeassistant/button/house/20001/config"));
}

// Which variables and scripts are bridged: all, a category with what is below it, or a list.
TEST_F(ZelMqttTest, WhichVariables) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> present;  // retained topics
    std::vector<std::string> absent;
  } cases[] = {
      {{}, {"zel/variable/10001", "zel/variable/10007", "homeassistant/button/house/20001/config"}, {}},
      {{"--category", "Garden"},
       {"zel/variable/10007"},
       {"zel/variable/10001", "homeassistant/button/house/20001/config"}},
      {{"--category", "30001"}, {"zel/variable/10007"}, {"zel/variable/10004"}},
      {{"--variables", "10007,Lamp"}, {"zel/variable/10001", "zel/variable/10007"}, {"zel/variable/10002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "all" : c.args[1]);
    // Each case on a broker without the retained messages of the last.
    broker_.restart();
    observer_.reset();
    bridge_ = std::make_unique<zeltest::Child>(
        [&] {
          std::vector<std::string> argv{ZEL_MQTT,      "-P",   std::to_string(kernelPort_), "--broker", url(),
                                        "--kernel-id", "house"};
          argv.insert(argv.end(), c.args.begin(), c.args.end());
          return argv;
        }(),
        false, (dir_.path() / "bridge.log").string());
    ASSERT_TRUE(observer().waitFor("zel/bridge/state", "online")) << log();
    ASSERT_TRUE(observer().waitFor(c.present.front(), [](const std::string& p) { return !p.empty(); })) << log();
    for (const std::string& topic : c.present) EXPECT_TRUE(zeltools::retained(broker_.port(), topic)) << topic;
    for (const std::string& topic : c.absent) EXPECT_FALSE(zeltools::retained(broker_.port(), topic)) << topic;
    bridge_.reset();
  }
}

class ZelMqttCredentialsTest : public ::testing::Test {
 protected:
  zeltest::TempDir dir_;
  Simulator sim_;
  Broker broker_{"zel", "s3cret"};
};

// The password from a file or the environment; a wrong one ends the bridge with a clear message.
TEST_F(ZelMqttCredentialsTest, PasswordFromAFileOrTheEnvironment) {
  const auto argv = [&](const std::string& password, bool fromFile) {
    std::vector<std::string> words{ZEL_MQTT,
                                   "-P",
                                   std::to_string(sim_.port()),
                                   "--broker",
                                   "mqtt://127.0.0.1:" + std::to_string(broker_.port()),
                                   "--broker-user",
                                   "zel"};
    if (fromFile)
      words.insert(words.end(), {"--broker-password-file", dir_.write("password", password + "\n").string()});
    return words;
  };
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile);
    zeltest::RunOptions options;
    options.limit = std::chrono::seconds(10);
    if (!fromFile) options.set("ZEL_MQTT_PASSWORD", "wrong");
    const zeltest::RunResult refused = zeltest::run(argv("wrong", fromFile), options);
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("the broker refused the connection"), std::string::npos) << refused.err;
  }
  // The right password: the bridge connects and stays.
  const std::filesystem::path log = dir_.path() / "bridge.log";
  zeltest::Child bridge(argv("s3cret", true), false, log.string());
  EXPECT_TRUE(waitForText(log, "connected to the broker", std::chrono::seconds(5))) << zeltest::readFile(log);
  EXPECT_TRUE(bridge.running());
  EXPECT_EQ(bridge.stop(SIGTERM), 0);
}

// mqtts:// with the CA file that signed the broker's certificate; without it (the system's
// certificate authorities) the broker's certificate is not trusted: the bridge says so and
// publishes nothing.
TEST(ZelMqttTlsTest, BrokerOverTls) {
  Simulator sim;
  Broker broker{Broker::WithTls{}};
  const zeltest::TempDir dir;
  Observer observer(broker.port());
  const std::string url = "mqtts://127.0.0.1:" + std::to_string(broker.tlsPort());
  {
    zeltest::Child bridge({ZEL_MQTT, "-P", std::to_string(sim.port()), "--broker", url, "--ca-file", broker.caFile()},
                          false, (dir.path() / "trusted.log").string());
    EXPECT_TRUE(observer.waitFor("zel/variable/12348", "hi")) << zeltest::readFile(dir.path() / "trusted.log");
  }
  const std::size_t from = observer.mark();
  const std::filesystem::path log = dir.path() / "untrusted.log";
  zeltest::Child bridge({ZEL_MQTT, "-P", std::to_string(sim.port()), "--broker", url}, false, log.string());
  EXPECT_TRUE(waitForText(log, "certificate verify failed", std::chrono::seconds(5))) << zeltest::readFile(log);
  EXPECT_TRUE(observer.on("zel/bridge/state", from, std::chrono::milliseconds(100)).empty());
}

}  // namespace
