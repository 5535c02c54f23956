// The bridge: the kernel's variables and scripts on the broker, and the broker's writes and runs
// on the kernel. Everything it does to the kernel happens on the thread that calls run().
#pragma once

#include "Discovery.h"
#include "EventQueue.h"
#include "MqttOptions.h"
#include "VariableFollow.h"

#include "kernel/UZELKernel.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zel::mqtt {

class MqttClient;

// Where the bridge's log lines go (each a line for the journal).
using LogLine = std::function<void(const std::string& line)>;

class Bridge {
 public:
  Bridge(const Settings& settings, TZELKernel& kernel, MqttClient& client, EventQueue& events, LogLine log);

  // Runs until a Stop event; returns the exit code (0, or 3 when the broker refused us).
  int run();

 private:
  using Clock = std::chrono::steady_clock;

  struct Variable {
    VariableEntity entity;
    std::string payload;    // as last published
    std::string component;  // of the config last published; empty for none
  };
  struct Script {
    std::string name;
  };

  // Runs one step against the kernel: a kernel that cannot be reached is lost, a refusal read again.
  void attempt(const std::function<void()>& step);
  void handle(const BridgeEvent& event);
  void received(const Message& message);
  void set(std::uint16_t id, const std::string& topic, const std::string& payload);
  void runScript(std::uint16_t id, const std::string& topic, const std::string& payload);
  void refuse(const std::string& topic, std::uint16_t id, const std::string& name, const std::string& reason);

  // The kernel's side: a full read of what is bridged, one look for changes, and what to do when
  // the kernel cannot be reached.
  void sync();
  void look();
  void kernelLost(const std::exception& error);
  void publishVariable(const TZELVariable& record, bool always);
  std::string payloadOf(const Variable& v, const TZELVariable& record) const;

  void publishAll();
  void publishDiscovery();
  void clearVariable(std::uint16_t id, const Variable& v);
  void publish(const std::string& topic, const std::string& payload, bool retained);

  const Settings& settings_;
  TZELKernel& kernel_;
  MqttClient& client_;
  EventQueue& events_;
  LogLine log_;
  std::unique_ptr<VariableFollow> follow_;
  DiscoveryContext context_;
  std::map<std::uint16_t, Variable> variables_;
  std::map<std::uint16_t, Script> scripts_;
  bool kernelUp_ = false;
  bool synced_ = false;
  std::chrono::milliseconds retryDelay_;
  Clock::time_point nextLook_;
  Clock::time_point nextRescan_;
  Clock::time_point nextRetry_;
  std::set<std::string> toldUnknown_;
  int exitCode_ = -1;
};

}  // namespace zel::mqtt
