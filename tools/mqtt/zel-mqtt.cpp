// zel-mqtt: the kernel's variables and scripts on an MQTT broker, found by Home Assistant by
// itself. Reads its settings, connects to both sides and runs the bridge until SIGTERM or SIGINT.
#include "Bridge.h"
#include "MqttClient.h"
#include "MqttOptions.h"
#include "StopSignals.h"

#include "tools/common/ProgramArguments.h"
#include "cli/ToolDoc.h"
#include "client/auth/CredentialSources.h"
#include "api/UZELObjectManager.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/base/HostPort.h"
#include "kernel/UZELKernel.h"

#include "zel/Version.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace zel::mqtt;
using zel::cli::CommandLineError;

// std::endl flushes, so each line is out as soon as it is logged.
void logLine(const std::string& line) { std::cerr << "zel-mqtt: " << line << std::endl; }

// A variable that is set but empty counts as unset, so callers have only null to test for. The
// pointer leads into the process's environment and is not theirs to free.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

// The broker's credentials: never from the command line.
void brokerCredentials(const Settings& settings, ClientSettings& client) {
  // The settings win: ZEL_MQTT_USER fills in only when they name no user.
  client.user = settings.brokerUser;
  if (client.user.empty() && env("ZEL_MQTT_USER") != nullptr) client.user = env("ZEL_MQTT_USER");
  // A named password file rules out ZEL_MQTT_PASSWORD altogether: if it cannot be opened, the
  // start fails instead of falling back to the variable.
  if (!settings.brokerPasswordFile.empty()) {
    std::ifstream in(settings.brokerPasswordFile);
    if (!in) throw CommandLineError("cannot read the broker's password file '" + settings.brokerPasswordFile + "'");
    std::getline(in, client.password);
    // getline drops the '\n' but keeps the '\r' of a Windows line end: "abc\r\n" is read as
    // "abc\r" and ends as "abc".
    if (client.password.ends_with('\r')) client.password.pop_back();
  } else if (env("ZEL_MQTT_PASSWORD") != nullptr) {
    client.password = env("ZEL_MQTT_PASSWORD");
  }
  if (client.user.empty() && !client.password.empty())
    throw CommandLineError("a broker password without --broker-user");
}

// Returns the process's exit code. A CommandLineError from in here is left to main, while an
// MqttError from making the client is turned into kRefused on the spot.
int run(const Settings& settings) {
  const zel::tools::Target target = zel::tools::resolveTarget(settings.kernel, env("ZEL_HOST"), env("ZEL_PORT"));
  zel::TZELKernel kernel(target.host, target.port);
  if (settings.kernel.timeout) {
    zel::Timeouts t = kernel.timeouts();
    // One setting serves three limits. The others in t keep the values the kernel came with, which
    // is why the struct is read first and set back whole.
    t.connect = t.firstByte = t.firstByteWaiting = *settings.kernel.timeout;
    kernel.setTimeouts(t);
  }
  if (settings.kernel.user) {
    const zel::IService* used[] = {kernel.GetVariableManager().get(), kernel.GetObjectManager().get(),
                                   kernel.GetScriptEngine().get(), kernel.GetSimpleKernel().get()};
    for (const zel::IService* s : used) s->Rio().setCredentialPrompt(zel::standardPrompt(*settings.kernel.user));
  }

  const std::string kernelId =
      settings.kernelId.empty() ? defaultKernelId(target.host, target.port) : settings.kernelId;
  ClientSettings client;
  client.broker = settings.broker;
  client.protocol = settings.mqtt5 ? Protocol::V5 : Protocol::V311;
  // A broker drops an older connection when a new one brings the same client ID, so the default is
  // built from the kernel's ID to keep bridges of different kernels apart.
  client.clientId = settings.clientId.empty() ? "zel-mqtt-" + kernelId : settings.clientId;
  client.caFile = settings.caFile;
  // The will is what the broker publishes by itself when the connection breaks without a proper
  // disconnect.
  client.willTopic = settings.base + "/bridge/state";
  client.willPayload = "offline";
  brokerCredentials(settings, client);

  // Declared before the client and the bridge, hence destroyed after them: the callbacks hold the
  // queue by reference.
  EventQueue events;
  ClientEvents callbacks;
  callbacks.connected = [&](int code, const std::string& words) {
    // Code 0 is the broker's acceptance; any other code reaches the bridge as Refused, with the
    // code and its words.
    events.push({code == 0 ? BridgeEvent::Kind::Connected : BridgeEvent::Kind::Refused, code, words, {}});
  };
  callbacks.lost = [&](const std::string& why) { events.push({BridgeEvent::Kind::Lost, 0, why, {}}); };
  callbacks.trouble = [&](const std::string& words) { events.push({BridgeEvent::Kind::Trouble, 0, words, {}}); };
  callbacks.received = [&](Message m) { events.push({BridgeEvent::Kind::Received, 0, {}, std::move(m)}); };

  // An optional, so that the client can be made inside the try and still live until the end of the
  // function.
  std::optional<MqttClient> mqtt;
  try {
    mqtt.emplace(client, callbacks);
  } catch (const MqttError& e) {
    logLine(e.what());
    return kRefused;
  }
  Bridge bridge(settings, kernel, *mqtt, events, logLine);
  // A stop request goes through the same queue as the broker's news, so the bridge meets it as one
  // more event.
  watchStopSignals([&] { events.push({BridgeEvent::Kind::Stop, 0, {}, {}}); });
  logLine("bridging the kernel at " + zel::joinHostPort(target.host, target.port) + " to the broker " +
          zel::joinHostPort(settings.broker.host, settings.broker.port));
  // Started only now that the queue, the bridge and the stop watch are all in place.
  mqtt->start();
  const int code = bridge.run();
  // A proper disconnect makes the broker discard the will, so the same "offline" is handed over
  // here explicitly.
  mqtt->finish("offline", std::chrono::seconds(2));
  logLine(code == 0 ? "stopped" : "stopped after the broker refused the credentials");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Writing to a connection that the other side has closed would otherwise kill the process; now
  // the write fails with an error.
  std::signal(SIGPIPE, SIG_IGN);
  // Stands ahead of all that might start a thread, since a thread inherits the signal mask of the
  // one that creates it.
  blockStopSignals();
  Settings settings;
  try {
    std::vector<std::string> words = zel::utf8Arguments(argc, argv);
    settings = parseCommandLine(zel::tools::argumentPointers(words));
  } catch (const CommandLineError& e) {
    std::cerr << "zel-mqtt: " << e.what() << "\n\n"
              << zel::cli::usageSynopsis(toolDoc()) << "(zel-mqtt --help for more)\n";
    return kBadArguments;
  }
  // Help comes before version when both are asked for, and neither gets as far as run, so nothing
  // is connected.
  if (settings.help) {
    zel::cli::writeHelp(std::cout, toolDoc());
    return EXIT_SUCCESS;
  }
  if (settings.version) {
    std::cout << "zel-mqtt " << zel::kVersion << "\n";
    return EXIT_SUCCESS;
  }
  try {
    // Some mistakes show only here, such as a broker password file that cannot be opened. They
    // give the same exit code as a bad command line, but without the synopsis.
    return run(settings);
  } catch (const CommandLineError& e) {
    logLine(e.what());
    return kBadArguments;
  }
}
