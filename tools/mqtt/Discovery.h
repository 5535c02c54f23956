// Home Assistant's MQTT discovery: which component stands for a variable or a script, and the
// retained config that announces it. The components are a table (Discovery.cpp): a new kind is
// one row.
#pragma once

#include "api/UZELVarTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel::mqtt {

// What every config shares: where topics live and the kernel as one device.
struct DiscoveryContext {
  std::string prefix = "homeassistant";
  std::string base = "zel";
  std::string kernelId;
  std::string kernelName;  // the device's name
  std::string kernelVersion;
  bool json = false;  // states are JSON objects, read through a value template
};

// A profile's range, for a number entity.
struct NumberRange {
  double min = 0;
  double max = 0;
  double step = 1;
};

struct VariableEntity {
  std::uint16_t id = 0;
  std::string name;
  TZELVarType type = vtBoolean;
  bool readOnly = false;
  std::optional<NumberRange> range;  // from the profile, when its minimum is below its maximum
  std::string unit;                  // the profile's suffix, trimmed
};

// The range a profile gives a number entity: none when it has no minimum below its maximum.
std::optional<NumberRange> rangeOf(const TZELVarProfile* profile, TZELVarType type);

// The Home Assistant component of a variable: empty for a variable it cannot show (variant, array).
std::string_view componentOf(const VariableEntity& variable);

struct DiscoveryConfig {
  std::string topic;    // PREFIX/COMPONENT/KERNEL-ID/ID/config
  std::string payload;  // JSON
};

// A variable's config; none for a variable without a component.
std::optional<DiscoveryConfig> variableConfig(const DiscoveryContext& context, const VariableEntity& variable);
DiscoveryConfig scriptConfig(const DiscoveryContext& context, std::uint16_t id, std::string_view name);

// The topics of the bridge, under the base.
std::string stateTopic(const DiscoveryContext& context, std::uint16_t id);  // BASE/variable/ID
std::string bridgeStateTopic(const DiscoveryContext& context);              // BASE/bridge/state

}  // namespace zel::mqtt
