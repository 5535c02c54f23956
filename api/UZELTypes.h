// Types that several service units declare and that are one type on the wire.
#pragma once

#include "client/types/TypeInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TStringArray = std::vector<std::string>;

// The kind of a module; the instance manager and the module loader both declare it.
enum TZELModuleType : std::int32_t { mtCore, mtIO, mtSplitter, mtDevice, mtConfigurator };

template <>
struct zel::EnumTraits<TZELModuleType> {
  static constexpr std::string_view name = "TZELModuleType";
  static constexpr std::array<std::string_view, 5> names{"mtCore", "mtIO", "mtSplitter", "mtDevice", "mtConfigurator"};
};

// Instance IDs; the instance manager and the data handler both declare this list.
using TInstanceIDs = std::vector<std::uint16_t>;
