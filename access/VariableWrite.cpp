/*
 * Converts a text into the C++ type that fits a variable's type, then lets the type held in the
 * variant pick the write call. The two steps can be used apart, or together through
 * writeVariableText.
 */
#include "VariableWrite.h"

#include "TextToNumber.h"
#include "api/UZELVariableManager.h"

#include <string>

namespace zel::access {

namespace {

// A value past the end of the name table, a negative one included once cast to size_t, is given as
// its number.
std::string typeName(TZELVarType type) {
  const auto& names = EnumTraits<TZELVarType>::names;
  const auto index = static_cast<std::size_t>(type);
  return index < names.size() ? std::string(names[index]) : std::to_string(static_cast<int>(type));
}

}  // namespace

UnknownVariableType::UnknownVariableType(TZELVarType type)
    : std::runtime_error("no text can be written into a variable of the type " + typeName(type)), type_(type) {}

TypedValue textToTypedValue(TZELVarType type, std::string_view text, char decimalSeparator) {
  switch (type) {
    case vtBoolean:
      return textToBoolean(text, decimalSeparator);
    case vtInteger:
      return textToInteger(text);
    case vtFloat:
      return textToFloat(text, decimalSeparator);
    case vtString:
      return std::string(text);
    // Both leave the switch for the throw below, which also takes a value that matches no case.
    case vtVariant:
    case vtArray:
      break;
  }
  throw UnknownVariableType(type);
}

// Overload resolution on the alternative held picks the call, so a new alternative in TypedValue
// needs its own operator() here rather than reaching one of these by implicit conversion.
void writeTypedValue(IZELVariableManager& variables, std::uint16_t id, const TypedValue& value) {
  struct Write {
    IZELVariableManager& variables;
    std::uint16_t id;
    void operator()(bool v) const { variables.WriteVariableBoolean(id, v); }
    void operator()(std::int32_t v) const { variables.WriteVariableInteger(id, v); }
    void operator()(double v) const { variables.WriteVariableFloat(id, v); }
    void operator()(const std::string& v) const { variables.WriteVariableString(id, v); }
  };
  std::visit(Write{variables, id}, value);
}

void writeVariableText(IZELVariableManager& variables, std::uint16_t id, TZELVarType type, std::string_view text,
                       char decimalSeparator) {
  writeTypedValue(variables, id, textToTypedValue(type, text, decimalSeparator));
}

}  // namespace zel::access
