// Our small hold on libmosquitto's C API: one connection to a broker, kept up by the library's
// own thread. It connects with a last will, reconnects with a growing delay, subscribes again
// on every connect (the library forgets subscriptions with the connection) and publishes.
// What arrives is handed to the owner's callbacks on the library's thread.
#pragma once

#include "BrokerUrl.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace zel::mqtt {

enum class Protocol { V311, V5 };

struct ClientSettings {
  BrokerUrl broker;
  Protocol protocol = Protocol::V311;
  std::string clientId;
  std::string user;  // empty: none
  std::string password;
  std::string caFile;  // for mqtts://; empty: the system's certificates
  std::string willTopic;
  std::string willPayload;
  int keepAliveSeconds = 30;
  std::chrono::seconds reconnectFirst{1};
  std::chrono::seconds reconnectMost{30};
};

struct Message {
  std::string topic;
  std::string payload;
  bool retained = false;
};

// What the connection tells its owner, on the library's thread.
struct ClientEvents {
  // Each connect: 0 when the broker took us (subscriptions are back already), else the broker's
  // refusal with its words.
  std::function<void(int code, const std::string& words)> connected;
  std::function<void(const std::string& why)> lost;
  std::function<void(Message message)> received;
  // What the library reports as an error (a TLS handshake that failed, say), in its words.
  std::function<void(const std::string& words)> trouble;
};

// A failure of the library, with its words.
class MqttError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MqttClient {
 public:
  // Sets everything up and sends nothing. Throws MqttError (a CA file that cannot be read).
  MqttClient(ClientSettings settings, ClientEvents events);
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // Connects in a thread of its own, again and again with a growing delay until the broker takes
  // the connection; from then on the library's thread keeps it, reconnecting by itself.
  void start();
  // The topic filter is subscribed now when connected, and again on every connect.
  void subscribe(std::string filter);
  // QoS 1. False when not connected now (the owner publishes again on the next connect).
  bool publish(std::string_view topic, std::string_view payload, bool retained);
  // Publishes the payload on the will's topic, waits (at most `limit`) until the broker has
  // it, and disconnects cleanly, so that the broker does not send the will.
  void finish(std::string_view finalPayload, std::chrono::milliseconds limit);

  [[nodiscard]] bool connected() const;

 private:
  bool attempt();
  void connectLoop();
  void stop();
  static void onConnect(mosquitto* handle, void* self, int code);
  static void onDisconnect(mosquitto* handle, void* self, int code);
  static void onMessage(mosquitto* handle, void* self, const mosquitto_message* message);
  static void onPublish(mosquitto* handle, void* self, int mid);
  static void onLog(mosquitto* handle, void* self, int level, const char* text);

  ClientSettings settings_;
  ClientEvents events_;
  struct Handle;
  std::unique_ptr<Handle> handle_;
  mutable std::mutex mutex_;
  std::vector<std::string> filters_;
  bool connected_ = false;
  bool looping_ = false;  // the library's thread runs
  bool stopping_ = false;
  std::condition_variable stopSignal_;
  std::thread connector_;  // the first connection's attempts
  int awaited_ = -1;       // the message id finish() waits for
  bool delivered_ = false;
  std::condition_variable deliveredSignal_;
};

}  // namespace zel::mqtt
