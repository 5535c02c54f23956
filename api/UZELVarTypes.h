// The records in which the kernel describes a variable: the kind of its value, the value
// itself (arrays hold further keyed values), its profile with named values, and the variable.
// Shared by the variable manager, the script engine and the module service.
#pragma once

#include "UZELTypes.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

enum TZELVarType : std::int32_t { vtBoolean, vtInteger, vtFloat, vtString, vtVariant, vtArray };
enum TZELVarIndexType : std::int32_t { itInt, itStr };

template <>
struct zel::EnumTraits<TZELVarType> {
  static constexpr std::string_view name = "TZELVarType";
  static constexpr std::array<std::string_view, 6> names{"vtBoolean", "vtInteger", "vtFloat",
                                                         "vtString",  "vtVariant", "vtArray"};
};
template <>
struct zel::EnumTraits<TZELVarIndexType> {
  static constexpr std::string_view name = "TZELVarIndexType";
  static constexpr std::array<std::string_view, 2> names{"itInt", "itStr"};
};

struct TZELVarIndex {
  TZELVarIndexType IndexType = itInt;
  std::int32_t IndexInt = 0;
  std::string IndexStr;
  static const zel::TypeInfo& soapType();
};

struct TZELVarValue;
using TZELVarValues = std::vector<std::unique_ptr<TZELVarValue>>;

struct TZELVarValue {
  std::unique_ptr<TZELVarIndex> ValueIndex;  // absent for a value that stands in no array
  TZELVarType ValueType = vtBoolean;
  bool ValueBoolean = false;
  std::int32_t ValueInteger = 0;
  double ValueFloat = 0;
  std::string ValueString;
  zel::Variant ValueVariant;
  TZELVarValues ValueArray;
  static const zel::TypeInfo& soapType();
};

struct TZELNamedValue {
  std::int32_t Value = 0;
  std::string Name_;  // travels as "Name"
  static const zel::TypeInfo& soapType();
};
using TZELNamedValues = std::vector<std::unique_ptr<TZELNamedValue>>;

struct TZELVarProfile {
  std::string ProfileName;
  std::string Prefix;
  std::string Suffix;
  std::int32_t MinValue = 0;
  std::int32_t MaxValue = 0;
  float StepSize = 0;
  std::int32_t Digits = 0;
  TZELNamedValues NamedValues;
  static const zel::TypeInfo& soapType();
};

struct TZELVariable {
  std::uint16_t VariableID = 0;
  std::unique_ptr<TZELVarProfile> VariableProfile;
  std::optional<zel::DateTime> VariableUpdated;
  std::optional<zel::DateTime> VariableChanged;
  std::unique_ptr<TZELVarValue> VariableValue;  // VariableValue->ValueType is the variable's type
  bool VariableIsBinary = false;
  static const zel::TypeInfo& soapType();
};
using TZELVariables = std::vector<std::unique_ptr<TZELVariable>>;
using TVariableIDs = std::vector<std::uint16_t>;
