/*
 * Drives one mosquitto handle from two sides: the owner's calls, and the library's thread, which
 * enters through the static callbacks with the client as self. start() tries the first connection
 * at once and leaves retries to connectLoop(); once an attempt succeeds, the library's loop takes
 * over. onConnect then sets connected_ and subscribes filters_. mutex_ guards that state and the
 * delivery wait, while the owner's callbacks run outside it. finish() and the destructor both end
 * in stop().
 */
#include "MqttClient.h"

#include "client/base/HostPort.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zel::mqtt {
namespace {

// The library's global state, made once for the process and never torn down while a client
// may still use it.
void initLibrary() {
  static const int once = mosquitto_lib_init();
  (void)once;
}

void check(int rc, std::string_view what) {
  if (rc != MOSQ_ERR_SUCCESS) throw MqttError(std::string(what) + ": " + mosquitto_strerror(rc));
}

}  // namespace

// Owns the library's handle, so it is freed even when the MqttClient constructor throws after
// mosquitto_new(), where ~MqttClient does not run.
struct MqttClient::Handle {
  mosquitto* m = nullptr;
  ~Handle() {
    if (m != nullptr) mosquitto_destroy(m);
  }
};

MqttClient::MqttClient(ClientSettings settings, ClientEvents events)
    : settings_(std::move(settings)), events_(std::move(events)), handle_(std::make_unique<Handle>()) {
  initLibrary();
  // An empty ID is passed as null, for which the library makes a random one; it allows that only
  // with a clean session, the true that follows. The this pointer comes back as self in the
  // callbacks.
  handle_->m = mosquitto_new(settings_.clientId.empty() ? nullptr : settings_.clientId.c_str(), true, this);
  if (handle_->m == nullptr) throw MqttError("cannot make an MQTT client");
  mosquitto* m = handle_->m;
  check(mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION,
                             settings_.protocol == Protocol::V5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311),
        "the MQTT version");
  if (!settings_.user.empty())
    check(mosquitto_username_pw_set(m, settings_.user.c_str(), settings_.password.c_str()), "the broker's user");
  // The library needs a CA file or a CA directory, so one of the two is given and the other is
  // null.
  if (settings_.broker.tls)
    check(mosquitto_tls_set(m, settings_.caFile.empty() ? nullptr : settings_.caFile.c_str(),
                            settings_.caFile.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr),
          "TLS with the CA file '" + settings_.caFile + "'");
  // The will travels in the CONNECT packet, so it has to be set before the first attempt().
  if (!settings_.willTopic.empty())
    check(mosquitto_will_set(m, settings_.willTopic.c_str(), static_cast<int>(settings_.willPayload.size()),
                             settings_.willPayload.data(), 1, true),
          "the last will");
  check(mosquitto_reconnect_delay_set(m, static_cast<unsigned>(settings_.reconnectFirst.count()),
                                      static_cast<unsigned>(settings_.reconnectMost.count()), true),
        "the reconnect delay");
  mosquitto_connect_callback_set(m, &MqttClient::onConnect);
  mosquitto_disconnect_callback_set(m, &MqttClient::onDisconnect);
  mosquitto_message_callback_set(m, &MqttClient::onMessage);
  mosquitto_publish_callback_set(m, &MqttClient::onPublish);
  mosquitto_log_callback_set(m, &MqttClient::onLog);
}

MqttClient::~MqttClient() { stop(); }

void MqttClient::start() {
  if (attempt()) return;
  connector_ = std::thread([this] { connectLoop(); });
}

bool MqttClient::attempt() {
  const int rc = mosquitto_connect_async(handle_->m, settings_.broker.host.c_str(), settings_.broker.port,
                                         settings_.keepAliveSeconds);
  if (rc == MOSQ_ERR_SUCCESS) {
    // Success so far means only that the connection was begun; the broker's answer reaches
    // onConnect through the loop started here.
    check(mosquitto_loop_start(handle_->m), "the MQTT thread");
    std::lock_guard lock(mutex_);
    looping_ = true;
    return true;
  }
  if (events_.trouble)
    events_.trouble("cannot reach " + joinHostPort(settings_.broker.host, settings_.broker.port) + " (" +
                    (rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc)) + "); trying again");
  return false;
}

// The library's thread reconnects a connection once made; the first one is ours to retry, as a
// broker that starts after us (or is restarting) refuses it.
void MqttClient::connectLoop() {
  std::chrono::milliseconds delay = settings_.reconnectFirst;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The predicate is also checked before waiting, so a stop() that came first is not missed.
      // The lock is let go before attempt(), which locks mutex_ itself.
      if (stopSignal_.wait_for(lock, delay, [&] { return stopping_; })) return;
    }
    if (attempt()) return;
    // With the default settings the waits are 1, 2, 4, 8, 16 and then 30 seconds each time.
    delay = std::min<std::chrono::milliseconds>(delay * 2, settings_.reconnectMost);
  }
}

void MqttClient::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  // Joined first, so that no attempt() can start the loop after looping_ is read below. mutex_
  // must be free during the loop's stop: onDisconnect takes it on the thread being waited for.
  if (connector_.joinable()) connector_.join();
  if (looping_) {
    mosquitto_disconnect(handle_->m);
    mosquitto_loop_stop(handle_->m, false);
    looping_ = false;
  }
}

void MqttClient::subscribe(std::string filter) {
  std::lock_guard lock(mutex_);
  // Test and push share one lock; otherwise an onConnect between them would go through filters_
  // without the new filter, and nobody would subscribe it.
  if (connected_) mosquitto_subscribe(handle_->m, nullptr, filter.c_str(), 1);
  filters_.push_back(std::move(filter));
}

bool MqttClient::publish(std::string_view topic, std::string_view payload, bool retained) {
  const std::string t(topic);
  return mosquitto_publish(handle_->m, nullptr, t.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                           retained) == MOSQ_ERR_SUCCESS;
}

void MqttClient::finish(std::string_view finalPayload, std::chrono::milliseconds limit) {
  {
    std::unique_lock lock(mutex_);
    delivered_ = false;
    const std::string payload(finalPayload);
    int mid = 0;
    // mutex_ stays held from the publish until wait_for releases it, so onPublish cannot compare
    // ids before awaited_ is set, however fast the broker answers.
    if (connected_ && mosquitto_publish(handle_->m, &mid, settings_.willTopic.c_str(), static_cast<int>(payload.size()),
                                        payload.data(), 1, true) == MOSQ_ERR_SUCCESS) {
      awaited_ = mid;
      deliveredSignal_.wait_for(lock, limit, [&] { return delivered_; });
    }
  }
  stop();
}

bool MqttClient::connected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

void MqttClient::onConnect(mosquitto* handle, void* self, int code) {
  auto* client = static_cast<MqttClient*>(self);
  std::string words;
  if (code == 0) {
    std::lock_guard lock(client->mutex_);
    client->connected_ = true;
    for (const std::string& f : client->filters_) mosquitto_subscribe(handle, nullptr, f.c_str(), 1);
  } else {
    words = client->settings_.protocol == Protocol::V5 ? mosquitto_reason_string(code) : mosquitto_connack_string(code);
  }
  // Called after the lock is released, so the owner may call subscribe() or connected() from it.
  if (client->events_.connected) client->events_.connected(code, words);
}

void MqttClient::onDisconnect(mosquitto*, void* self, int code) {
  auto* client = static_cast<MqttClient*>(self);
  bool was = false;
  {
    std::lock_guard lock(client->mutex_);
    was = client->connected_;
    client->connected_ = false;
  }
  // A refused attempt was not connected before, and code 0 is our own mosquitto_disconnect();
  // neither is reported as lost.
  if (was && code != 0 && client->events_.lost) client->events_.lost(mosquitto_strerror(code));
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* client = static_cast<MqttClient*>(self);
  if (!client->events_.received) return;
  Message m;
  // The library frees the message after the callback, so topic and payload are copied.
  m.topic = message->topic;
  if (message->payloadlen > 0) m.payload.assign(static_cast<const char*>(message->payload), message->payloadlen);
  m.retained = message->retain;
  client->events_.received(std::move(m));
}

void MqttClient::onPublish(mosquitto*, void* self, int mid) {
  auto* client = static_cast<MqttClient*>(self);
  std::lock_guard lock(client->mutex_);
  // At QoS 1 this runs once the broker has acknowledged; other publishes arrive here too and must
  // not wake finish().
  if (mid == client->awaited_) {
    client->delivered_ = true;
    client->deliveredSignal_.notify_all();
  }
}

void MqttClient::onLog(mosquitto*, void* self, int level, const char* text) {
  auto* client = static_cast<MqttClient*>(self);
  if (level == MOSQ_LOG_ERR && client->events_.trouble) client->events_.trouble(text);
}

}  // namespace zel::mqtt
