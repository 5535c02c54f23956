/*
 * Builds the topics and JSON configs by which Home Assistant learns of variables and scripts. A
 * variable's type, write access and range choose a kind, the kind picks a row of kComponents, and
 * the row decides which keys variableConfig() adds to the common ones. Nothing is sent from here:
 * the functions return text for the bridge to publish.
 */
#include "Discovery.h"

#include "zel/Version.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zel::mqtt {
namespace {

using Json = nlohmann::ordered_json;

// What a component's config holds beyond the keys every entity has.
struct Component {
  std::string_view name;
  bool commands;      // takes writes on a command topic
  bool onOff;         // true/false payloads
  bool numberLimits;  // min, max and step from the profile
  bool unit;          // the profile's suffix as the unit
};

// One row per kind of entity, in the order kindOf() numbers them.
enum class Kind { Switch, BinarySensor, Number, Sensor, Text, None };
// Rows are found by the number of their Kind, so both lists must keep the same order. None has no
// row and must be tested for before indexing.
constexpr std::array<Component, 5> kComponents{{
    {"switch", true, true, false, false},
    {"binary_sensor", false, true, false, false},
    {"number", true, false, true, true},
    {"sensor", false, false, false, true},
    {"text", true, false, false, false},
}};

Kind kindOf(const VariableEntity& v) {
  switch (v.type) {
    case vtBoolean:
      return v.readOnly ? Kind::BinarySensor : Kind::Switch;
    case vtInteger:
    case vtFloat:
      // A number entity needs limits, so a writable number without a range is shown as a sensor,
      // which takes no writes.
      return !v.readOnly && v.range ? Kind::Number : Kind::Sensor;
    case vtString:
      return v.readOnly ? Kind::Sensor : Kind::Text;
    default:
      return Kind::None;
  }
}

Json device(const DiscoveryContext& c) {
  return {{"identifiers", Json::array({c.kernelId})},
          {"name", c.kernelName},
          {"manufacturer", "ZEL"},
          {"model", "ZEL kernel"},
          {"sw_version", c.kernelVersion}};
}

// Every entity's keys: its name and unique ID, the device, the origin and the availability.
Json common(const DiscoveryContext& c, std::uint16_t id, std::string_view name) {
  // The kernel's ID in unique_id keeps equal object IDs of two kernels apart. All entities share
  // one availability topic, so a single "offline" covers them all.
  return {{"name", std::string(name)},
          {"unique_id", c.kernelId + "_" + std::to_string(id)},
          {"device", device(c)},
          {"origin", {{"name", "zel-mqtt"}, {"sw_version", std::string(zel::kVersion)}}},
          {"availability_topic", bridgeStateTopic(c)},
          {"payload_available", "online"},
          {"payload_not_available", "offline"}};
}

std::string configTopic(const DiscoveryContext& c, std::string_view component, std::uint16_t id) {
  return c.prefix + "/" + std::string(component) + "/" + c.kernelId + "/" + std::to_string(id) + "/config";
}

}  // namespace

std::optional<NumberRange> rangeOf(const TZELVarProfile* profile, TZELVarType type) {
  // Equal limits count as no range, so a profile with 0 and 0 gives none.
  if (profile == nullptr || profile->MinValue >= profile->MaxValue) return std::nullopt;
  // Without a positive StepSize a float gets steps of 0.1 and other types steps of 1.
  NumberRange r{static_cast<double>(profile->MinValue), static_cast<double>(profile->MaxValue),
                profile->StepSize > 0 ? static_cast<double>(profile->StepSize) : (type == vtFloat ? 0.1 : 1.0)};
  return r;
}

std::string_view componentOf(const VariableEntity& variable) {
  const Kind k = kindOf(variable);
  return k == Kind::None ? std::string_view() : kComponents[static_cast<std::size_t>(k)].name;
}

std::optional<DiscoveryConfig> variableConfig(const DiscoveryContext& context, const VariableEntity& variable) {
  const Kind k = kindOf(variable);
  if (k == Kind::None) return std::nullopt;
  const Component& row = kComponents[static_cast<std::size_t>(k)];
  Json config = common(context, variable.id, variable.name);
  const std::string state = stateTopic(context, variable.id);
  config["state_topic"] = state;
  // A template would print a JSON boolean as "True", which does not match payload_on, so booleans
  // are spelled out in lower case.
  if (context.json)
    config["value_template"] =
        variable.type == vtBoolean ? "{{ 'true' if value_json.value else 'false' }}" : "{{ value_json.value }}";
  if (row.commands) config["command_topic"] = state + "/set";
  if (row.onOff) {
    config["payload_on"] = "true";
    config["payload_off"] = "false";
    // A switch sends payload_on and compares its state with state_on; a binary sensor compares its
    // state with payload_on itself.
    if (row.commands) {
      config["state_on"] = "true";
      config["state_off"] = "false";
    }
  }
  if (row.numberLimits && variable.range) {
    config["min"] = variable.range->min;
    config["max"] = variable.range->max;
    config["step"] = variable.range->step;
  }
  if (row.unit && !variable.unit.empty()) config["unit_of_measurement"] = variable.unit;
  return DiscoveryConfig{configTopic(context, row.name, variable.id), config.dump()};
}

DiscoveryConfig scriptConfig(const DiscoveryContext& context, std::uint16_t id, std::string_view name) {
  Json config = common(context, id, name);
  config["command_topic"] = context.base + "/script/" + std::to_string(id) + "/run";
  // The bridge waits for any run not sent as "nowait", so a press also gets the script's output
  // published.
  config["payload_press"] = "run";
  return {configTopic(context, "button", id), config.dump()};
}

std::string stateTopic(const DiscoveryContext& context, std::uint16_t id) {
  return context.base + "/variable/" + std::to_string(id);
}

std::string bridgeStateTopic(const DiscoveryContext& context) { return context.base + "/bridge/state"; }

}  // namespace zel::mqtt
