/*
 * Mirrors the kernel's variables and scripts onto MQTT topics and carries writes and script runs
 * back to the kernel. run() sleeps on the event queue until the next deadline, handles one event,
 * then does at most one timed step: a full sync() or a cheaper look() for changes. sync() rebuilds
 * variables_ and scripts_, and the handlers for incoming messages act on what those maps hold. The
 * last payload of each variable is remembered, so that unchanged values stay quiet and a new
 * broker connection can be given the whole state again.
 */
#include "Bridge.h"

#include "MqttClient.h"

#include "access/NameOrID.h"
#include "access/VariableWrite.h"
#include "api/UZELObjectManager.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"
#include "client/json/JsonWriter.h"
#include "tools/common/VarValueJson.h"
#include "client/base/HostPort.h"

#include <algorithm>
#include <charconv>

namespace zel::mqtt {
namespace {

// MQTT payloads are text in UTF-8 and numbers with a decimal point, as zelcall's words are.
constexpr char kDecimalPoint = '.';
// The most a set payload may hold: a string variable's value, not a file.
constexpr std::size_t kMaxSetPayload = 64 * 1024;
// How soon an unreachable kernel is tried again, and the most the delay grows to.
constexpr std::chrono::milliseconds kRetryFirst{500};
// The delay doubles from kRetryFirst: 500, 1000, 2000, 4000, 8000, 16000, then 30000 ms, since
// 32000 is cut to this.
constexpr std::chrono::milliseconds kRetryMost{30000};
// How often the watch's session is fetched when no --poll says so: a fetch with nothing new is
// one small call.
constexpr std::chrono::milliseconds kLookInterval{100};

// The ID in a topic level: a decimal number 1-65535.
std::optional<std::uint16_t> idOf(std::string_view level) {
  unsigned v = 0;
  const auto r = std::from_chars(level.data(), level.data() + level.size(), v);
  // from_chars stops at the first character that is no digit, so the end pointer must be checked
  // as well: "12x" parses as 12 but ends early. A sign is refused, and a number too large for
  // unsigned sets ec. Leading zeros pass: "007" is 7.
  if (level.empty() || r.ec != std::errc() || r.ptr != level.data() + level.size() || v < 1 || v > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

// "variable/12345/set" under the base: the ID, when the topic has that form.
std::optional<std::uint16_t> idIn(std::string_view topic, std::string_view head, std::string_view tail) {
  // The length test asks for at least one character between head and tail and keeps the two from
  // overlapping. With base "zel", "zel/variable/12345/set" has 22 characters, head 13 and tail 4,
  // which leaves the 5 of the ID.
  if (!topic.starts_with(head) || !topic.ends_with(tail) || topic.size() <= head.size() + tail.size())
    return std::nullopt;
  return idOf(topic.substr(head.size(), topic.size() - head.size() - tail.size()));
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Decides how a failure is treated: these two error types mean a lost kernel and growing retry
// delays, while any other exception counts as a refusal by a kernel that is still there.
bool isKernelAway(const std::exception& e) {
  return dynamic_cast<const TransportError*>(&e) != nullptr || dynamic_cast<const ResponseError*>(&e) != nullptr;
}

// The objects below a category, and the category itself.
void collect(const std::map<std::uint16_t, const TZELObject*>& objects, std::uint16_t id,
             std::set<std::uint16_t>& into) {
  // The insert doubles as the visited mark: an object reached twice, or a loop among the children,
  // ends here. An ID with no object still goes into the set, but leads no further.
  if (!into.insert(id).second) return;
  const auto it = objects.find(id);
  if (it == objects.end()) return;
  for (const std::uint16_t child : it->second->ChildrenIDs) collect(objects, child, into);
}

}  // namespace

// settings, kernel, client and events are kept by reference and must outlive the bridge. The
// subscriptions are asked for here, before run() handles its first event; their topics must match
// what received() takes apart.
Bridge::Bridge(const Settings& settings, TZELKernel& kernel, MqttClient& client, EventQueue& events, LogLine log)
    : settings_(settings),
      kernel_(kernel),
      client_(client),
      events_(events),
      log_(std::move(log)),
      follow_(watchFollow(kernel, settings.poll)),
      retryDelay_(kRetryFirst) {
  context_.prefix = settings.discoveryPrefix;
  context_.base = settings.base;
  context_.kernelId = settings.kernelId.empty() ? defaultKernelId(kernel.host(), kernel.port()) : settings.kernelId;
  context_.kernelName = "ZEL kernel " + joinHostPort(kernel.host(), kernel.port());
  context_.json = settings.json;
  client_.subscribe(settings.base + "/variable/+/set");
  client_.subscribe(settings.base + "/script/+/run");
  if (settings.discovery) client_.subscribe(settings.discoveryPrefix + "/status");
}

int Bridge::run() {
  nextRetry_ = Clock::now();
  attempt([this] { sync(); });  // before the broker's first connect, so that it finds the state known
  while (exitCode_ < 0) {
    // Looks and rescans count only while the kernel is up, the retry time only while it is down.
    // An event already queued is returned even when the deadline has passed, and since one pass
    // takes one event, a stream of messages cannot hold off the timed reads.
    const Clock::time_point deadline = kernelUp_ ? std::min(nextLook_, nextRescan_) : nextRetry_;
    if (const std::optional<BridgeEvent> event = events_.pop(deadline)) handle(*event);
    // A stop or a final refusal ends the loop before another read of the kernel begins.
    if (exitCode_ >= 0) break;
    const Clock::time_point now = Clock::now();
    // A due rescan goes before a due look, because sync() reads everything and sets the next look
    // itself.
    if (!kernelUp_ && now >= nextRetry_)
      attempt([this] { sync(); });
    else if (kernelUp_ && now >= nextRescan_)
      attempt([this] { sync(); });
    else if (kernelUp_ && now >= nextLook_)
      attempt([this] { look(); });
  }
  return exitCode_;
}

void Bridge::attempt(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    if (isKernelAway(e)) return kernelLost(e);
    // A variable deleted between two reads makes the kernel refuse the list: read it again soon.
    log_(std::string("the kernel refused a read (") + e.what() + "); reading the variable list again");
    // The step that threw left its deadline in the past, so without a new one the loop would
    // repeat it at once. When the kernel is up both times move together, and run() then picks the
    // sync. The retry delay does not grow here, as the kernel did answer.
    const Clock::time_point soon = Clock::now() + std::chrono::milliseconds(200);
    if (!kernelUp_) {
      nextRetry_ = soon;
    } else {
      nextRescan_ = soon;
      nextLook_ = soon;
    }
  }
}

void Bridge::handle(const BridgeEvent& event) {
  switch (event.kind) {
    case BridgeEvent::Kind::Connected:
      log_("connected to the broker " + joinHostPort(settings_.broker.host, settings_.broker.port));
      publishAll();
      return;
    case BridgeEvent::Kind::Refused: {
      log_("the broker refused the connection: " + event.words);
      // Credentials it refused stay refused: trying again would only fill its log.
      const bool credentials =
          settings_.mqtt5 ? event.code == 134 || event.code == 135 : event.code == 4 || event.code == 5;
      // The protocol versions number this refusal differently, hence the pair of codes chosen by
      // settings_.mqtt5. Setting exitCode_ ends run(); after any other refusal it stays negative
      // and the loop goes on.
      if (credentials) exitCode_ = kRefused;
      return;
    }
    // The kernel is still read while the broker is away: the payloads in variables_ keep up, and
    // the next Connected event sends the latest ones.
    case BridgeEvent::Kind::Lost:
      log_("lost the broker (" + event.words + "); connecting again");
      return;
    case BridgeEvent::Kind::Trouble:
      log_("the broker's connection: " + event.words);
      return;
    case BridgeEvent::Kind::Received:
      received(event.message);
      return;
    case BridgeEvent::Kind::Stop:
      exitCode_ = kStopped;
      return;
  }
}

void Bridge::received(const Message& message) {
  const std::string& topic = message.topic;
  if (settings_.discovery && topic == settings_.discoveryPrefix + "/status") {
    // Home Assistant announces its start with this message. The configs are sent again for it; the
    // states are retained at the broker.
    if (message.payload == "online") publishDiscovery();
    return;
  }
  if (const auto id = idIn(topic, settings_.base + "/variable/", "/set")) {
    set(*id, topic, message.payload);
  } else if (const auto script = idIn(topic, settings_.base + "/script/", "/run")) {
    runScript(*script, topic, message.payload);
  }
}

// The checks that need no kernel call come first, and each refusal is reported with its reason.
// The text is converted by the type seen at the last sync. After a write the value is read back,
// so what is published comes from the kernel and not from the payload.
void Bridge::set(std::uint16_t id, const std::string& topic, const std::string& payload) {
  const auto it = variables_.find(id);
  if (it == variables_.end()) return refuse(topic, id, "", "no such variable is bridged");
  Variable& v = it->second;
  // Repeats the last published state after a refusal, so that a sender already showing the value
  // it asked for is put right. An empty payload is left out, because a retained empty message
  // makes the broker drop the topic's value.
  const auto again = [&] {
    if (!v.payload.empty()) publish(stateTopic(context_, id), v.payload, true);
  };
  if (v.entity.readOnly) {
    refuse(topic, id, v.entity.name, "the variable is read-only");
    return again();
  }
  if (!kernelUp_) {
    refuse(topic, id, v.entity.name, "the kernel cannot be reached; the write is not kept for later");
    return again();
  }
  if (payload.size() > kMaxSetPayload) {
    refuse(topic, id, v.entity.name, "the value is longer than " + std::to_string(kMaxSetPayload) + " bytes");
    return again();
  }
  access::TypedValue value;
  try {
    value = access::textToTypedValue(v.entity.type, payload, kDecimalPoint);
  } catch (const std::exception& e) {  // UnknownVariableType, ConversionError
    refuse(topic, id, v.entity.name, e.what());
    return again();
  }
  const auto variables = kernel_.GetVariableManager();
  try {
    access::writeTypedValue(*variables, id, value);
    if (settings_.verbose) log_("wrote " + std::to_string(id) + " (" + v.entity.name + "): " + payload);
  } catch (const std::exception& e) {
    refuse(topic, id, v.entity.name, std::string("the write failed: ") + e.what());
    // With the kernel gone the read below would fail too, so the remembered state is repeated
    // instead. After any other failure the code goes on to read what the kernel holds.
    if (isKernelAway(e)) {
      kernelLost(e);
      return again();
    }
  }
  // The state the kernel holds now, whether the write went through or not.
  try {
    const TZELVariables records = variables->GetVariables({id});
    // Passing true sends the value even if it equals the last payload: when the kernel keeps 20
    // after a write of 25, the sender must still be told 20.
    if (!records.empty() && records.front()) publishVariable(*records.front(), true);
  } catch (const std::exception& e) {
    if (isKernelAway(e)) kernelLost(e);
    again();
  }
}

void Bridge::runScript(std::uint16_t id, const std::string& topic, const std::string& payload) {
  const auto it = scripts_.find(id);
  if (it == scripts_.end()) return refuse(topic, id, "", "no such script is bridged");
  if (!kernelUp_)
    return refuse(topic, id, it->second.name, "the kernel cannot be reached; the run is not kept for later");
  // Any payload other than exactly "nowait" waits, an empty one included. The call runs on the
  // bridge's own thread, so events queue up and looks are put off until it returns.
  const bool wait = payload != "nowait";
  try {
    const std::string output = kernel_.GetScriptEngine()->ExecuteScript(id, wait);
    if (settings_.verbose) log_("ran " + std::to_string(id) + " (" + it->second.name + ")");
    // Not retained: a later subscriber should not take an old run's output for a new one.
    if (wait) publish(settings_.base + "/script/" + std::to_string(id) + "/output", output, false);
  } catch (const std::exception& e) {
    refuse(topic, id, it->second.name, std::string("the run failed: ") + e.what());
    if (isKernelAway(e)) kernelLost(e);
  }
}

// Tells both the log and the broker why a request was turned down. The message is not retained, so
// it reaches those subscribed at that moment.
void Bridge::refuse(const std::string& topic, std::uint16_t id, const std::string& name, const std::string& reason) {
  JsonWriter json;
  json.beginObject();
  json.key("topic");
  json.string(topic);
  json.key("id");
  json.integer(id);
  json.key("name");
  json.string(name);
  json.key("reason");
  json.string(reason);
  json.endObject();
  log_(topic + ": " + reason);
  publish(settings_.base + "/bridge/error", json.text(), false);
}

// The objects, the kernel's version and the variable records are read before variables_ and
// scripts_ change. If one of those reads throws, the last published picture stands and attempt()
// sets the time of the next try.
void Bridge::sync() {
  const auto objectManager = kernel_.GetObjectManager();
  const TZELObjects objects = objectManager->GetObjects(objectManager->GetObjectList());
  context_.kernelVersion = std::to_string(kernel_.GetSimpleKernel()->GetKernelVersion());
  // The pointers belong to objects, which lives until the end of this call; they must not be kept
  // beyond it.
  std::map<std::uint16_t, const TZELObject*> byId;
  for (const auto& o : objects)
    if (o) byId[o->ObjectID] = o.get();
  // toldUnknown_ outlives the call, so a wrong word in the settings is logged once and not at each
  // rescan.
  const auto tellOnce = [&](const std::string& what) {
    if (toldUnknown_.insert(what).second) log_(what);
  };
  // A word names an object of one of the types by ID (five digits) or by name.
  const auto find = [&](const std::string& word, std::initializer_list<TZELObjectType> types) -> const TZELObject* {
    // A word in the ID form is compared with IDs only, never with names. The map is ordered by ID,
    // so of two objects with the same name the one with the lower ID is taken.
    for (const auto& [id, o] : byId)
      if (std::ranges::find(types, o->ObjectType) != types.end() &&
          (access::isFiveDigitID(word) ? id == access::kernelID(std::stoi(word)) : o->ObjectName == word))
        return o;
    return nullptr;
  };

  std::optional<std::set<std::uint16_t>> scope;  // the category's objects; none: all
  if (!settings_.category.empty()) {
    // The set is created before the lookup: an unknown category then puts nothing in scope, where
    // an unset scope would let everything through.
    scope.emplace();
    if (const TZELObject* c = find(settings_.category, {otCategory}))
      collect(byId, c->ObjectID, *scope);
    else
      tellOnce("no category '" + settings_.category + "'");
  }
  const auto inScope = [&](std::uint16_t id) { return !scope || scope->contains(id); };

  TVariableIDs ids;
  std::map<std::uint16_t, Script> scripts;
  // A list of named variables takes the place of the category: the scope is not consulted, and
  // scripts stays empty, so no script is bridged.
  if (!settings_.variables.empty()) {
    for (const std::string& word : settings_.variables) {
      // The ID stays 0 when the word cannot be resolved, and the lookup in byId then reports it;
      // this relies on no object having ID 0. Errors other than FaultError go on to attempt().
      std::uint16_t id = 0;
      try {
        id = access::kernelID(access::variableIDOf(kernel_, word));
      } catch (const FaultError&) {}
      const auto it = byId.find(id);
      if (it == byId.end() || it->second->ObjectType != otVariable)
        tellOnce("no variable '" + word + "'");
      else if (std::ranges::find(ids, id) == ids.end())
        ids.push_back(id);
    }
  } else {
    for (const auto& [id, o] : byId) {
      if (!inScope(id)) continue;
      if (o->ObjectType == otVariable) ids.push_back(id);
      if (o->ObjectType == otScript) scripts[id] = Script{o->ObjectName};
    }
  }
  // A category here stands for everything below it, so one word can make a whole branch read-only.
  // The words are looked up among all objects, whatever the scope.
  std::set<std::uint16_t> readOnly;
  for (const std::string& word : settings_.readOnly) {
    if (const TZELObject* o = find(word, {otVariable, otCategory}))
      collect(byId, o->ObjectID, readOnly);
    else
      tellOnce("no variable or category '" + word + "' to make read-only");
  }

  TZELVariables records;
  // With nothing to read the call is skipped and records stays empty, which makes the loop below
  // clear each variable bridged before.
  if (!ids.empty()) records = kernel_.GetVariableManager()->GetVariables(ids);

  const bool wasUp = kernelUp_;
  if (!wasUp && synced_) log_("the kernel can be reached again; reading every variable");
  // Set only after the reads went through. wasUp keeps the earlier state, since "online" is
  // published further down, after the fresh values.
  kernelUp_ = true;
  retryDelay_ = kRetryFirst;

  // What disappeared, then what is new or different.
  std::set<std::uint16_t> present;
  // A record without a value counts as absent, so its variable is cleared like a deleted one.
  for (const auto& r : records)
    if (r && r->VariableValue) present.insert(r->VariableID);
  for (auto it = variables_.begin(); it != variables_.end();) {
    if (present.contains(it->first)) {
      ++it;
      continue;
    }
    // Clearing comes before the erase, as it needs the entry's name and the component its config
    // was published under.
    clearVariable(it->first, it->second);
    it = variables_.erase(it);
  }
  for (auto it = scripts_.begin(); it != scripts_.end();) {
    if (scripts.contains(it->first)) {
      ++it;
      continue;
    }
    // The config is built for its topic alone; the empty retained payload deletes it at the broker
    // and so removes the button from Home Assistant.
    if (settings_.discovery) publish(scriptConfig(context_, it->first, it->second.name).topic, "", true);
    it = scripts_.erase(it);
  }
  for (const auto& r : records) {
    if (!r || !r->VariableValue) continue;
    VariableEntity e;
    e.id = r->VariableID;
    e.name = byId.contains(e.id) ? byId[e.id]->ObjectName : std::to_string(e.id);
    e.type = r->VariableValue->ValueType;
    e.readOnly = readOnly.contains(e.id);
    e.range = rangeOf(r->VariableProfile.get(), e.type);
    if (r->VariableProfile && (e.type == vtInteger || e.type == vtFloat)) e.unit = trimmed(r->VariableProfile->Suffix);
    Variable& v = variables_[e.id];
    // An empty component marks a variable whose config has not been published. Variants and arrays
    // keep it empty and pass this test at each sync, but variableConfig() gives them nothing to
    // send.
    const bool announce = v.component.empty() || v.entity.name != e.name || v.entity.readOnly != e.readOnly ||
                          v.entity.type != e.type || v.entity.unit != e.unit ||
                          v.entity.range.has_value() != e.range.has_value();
    // The entity must be stored before publishing, because payloadOf() takes the name from it.
    // From here on e is moved from, so the code below reads v.entity.
    v.entity = std::move(e);
    publishVariable(*r, false);
    if (announce && settings_.discovery) {
      // The component is part of the config's topic. When a number becomes read-only it turns from
      // "number" into "sensor", and the old topic must be emptied first, or two retained configs
      // would claim the same unique ID.
      const std::string old = v.component;
      const std::optional<DiscoveryConfig> config = variableConfig(context_, v.entity);
      v.component = std::string(componentOf(v.entity));
      if (!old.empty() && old != v.component)
        publish(settings_.discoveryPrefix + "/" + old + "/" + context_.kernelId + "/" + std::to_string(v.entity.id) +
                    "/config",
                "", true);
      if (config) publish(config->topic, config->payload, true);
    }
  }
  for (const auto& [id, s] : scripts)
    if (!scripts_.contains(id)) {
      scripts_[id] = s;
      if (settings_.discovery) {
        const DiscoveryConfig config = scriptConfig(context_, id, s.name);
        publish(config.topic, config.payload, true);
      }
    }
  // Sent after the values, so that entities do not become available while the broker still holds
  // states from before the outage.
  if (!wasUp) publish(bridgeStateTopic(context_), "online", true);
  synced_ = true;
  follow_->watch(std::move(ids));
  // The time is taken after the work, so a slow sync does not leave the next look already due.
  const Clock::time_point now = Clock::now();
  nextLook_ = now + settings_.poll.value_or(kLookInterval);
  nextRescan_ = now + settings_.rescan;
}

void Bridge::look() {
  const KernelNews news = follow_->look();
  for (const auto& r : news.variables)
    if (r && r->VariableValue) publishVariable(*r, false);
  // A look only reports that something was removed; the clearing is done by sync(), which this
  // makes due on the next pass of run().
  if (news.removed) nextRescan_ = Clock::now();
  nextLook_ = Clock::now() + settings_.poll.value_or(kLookInterval);
}

// "offline" goes out when a working kernel is lost, and at each failure before the first sync.
// Later failures during the same outage only move the retry time. Before the first sync the log
// line is written once, under the key "kernel away".
void Bridge::kernelLost(const std::exception& error) {
  if (kernelUp_ || !synced_) {
    if (kernelUp_ || toldUnknown_.insert("kernel away").second)
      log_("cannot reach the kernel at " + joinHostPort(kernel_.host(), kernel_.port()) + " (" + error.what() +
           "); trying again");
    publish(bridgeStateTopic(context_), "offline", true);
  }
  kernelUp_ = false;
  // The present delay is used before it doubles, so the first retry comes 500 ms after the loss
  // and the second 1000 ms after that failure.
  nextRetry_ = Clock::now() + retryDelay_;
  retryDelay_ = std::min(retryDelay_ * 2, kRetryMost);
}

std::string Bridge::payloadOf(const Variable& v, const TZELVariable& record) const {
  const TZELVarValue& value = *record.VariableValue;
  if (!settings_.json) return plainVarValue(value);
  JsonWriter json;
  json.beginObject();
  json.key("name");
  json.string(v.entity.name);
  json.key("id");
  json.integer(record.VariableID);
  json.key("type");
  json.string(zel::EnumTraits<TZELVarType>::names.at(static_cast<std::size_t>(value.ValueType)));
  json.key("value");
  emitVarValue(json, value);
  // A time the record lacks becomes null, so that templates find both keys in each payload.
  const auto time = [&](std::string_view key, const std::optional<DateTime>& t) {
    json.key(key);
    if (t)
      json.string(t->text());
    else
      json.null();
  };
  time("updated", record.VariableUpdated);
  time("changed", record.VariableChanged);
  json.endObject();
  return json.text();
}

void Bridge::publishVariable(const TZELVariable& record, bool always) {
  const auto it = variables_.find(record.VariableID);
  if (it == variables_.end()) return;
  Variable& v = it->second;
  std::string payload = payloadOf(v, record);
  // The comparison is of the whole text. In the JSON form that includes the two times, so a new
  // time alone is published as well; in the plain form only the value counts.
  if (!always && payload == v.payload) return;
  // Stored whether or not the broker is connected, since publishAll() sends the states from here.
  v.payload = std::move(payload);
  publish(stateTopic(context_, record.VariableID), v.payload, true);
}

void Bridge::publishAll() {
  publish(bridgeStateTopic(context_), kernelUp_ ? "online" : "offline", true);
  for (const auto& [id, v] : variables_)
    if (!v.payload.empty()) publish(stateTopic(context_, id), v.payload, true);
  publishDiscovery();
}

void Bridge::publishDiscovery() {
  if (!settings_.discovery) return;
  for (auto& [id, v] : variables_)
    if (const std::optional<DiscoveryConfig> config = variableConfig(context_, v.entity)) {
      // Remembered for sync() and clearVariable(), which need the published component to find the
      // config's topic again.
      v.component = std::string(componentOf(v.entity));
      publish(config->topic, config->payload, true);
    }
  for (const auto& [id, s] : scripts_) {
    const DiscoveryConfig config = scriptConfig(context_, id, s.name);
    publish(config.topic, config.payload, true);
  }
}

// Empties the variable's retained topics at the broker. It leaves variables_ alone: the caller
// erases the entry afterwards.
void Bridge::clearVariable(std::uint16_t id, const Variable& v) {
  log_("variable " + std::to_string(id) + " (" + v.entity.name + ") is gone");
  if (settings_.discovery && !v.component.empty())
    publish(
        settings_.discoveryPrefix + "/" + v.component + "/" + context_.kernelId + "/" + std::to_string(id) + "/config",
        "", true);
  publish(stateTopic(context_, id), "", true);
}

void Bridge::publish(const std::string& topic, const std::string& payload, bool retained) {
  // Not connected: everything retained goes out again on the next connect.
  const bool sent = client_.publish(topic, payload, retained);
  // Messages that are not retained, such as errors and script output, are not sent again when this
  // attempt fails.
  if (settings_.verbose && sent) log_("published " + topic + ": " + payload);
}

}  // namespace zel::mqtt
