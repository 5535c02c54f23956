#include "VariableWrite.h"

#include "TextToNumber.h"
#include "api/UZELVariableManager.h"

#include <string>

namespace zel::access {

namespace {

std::string typeName(TZELVarType type) {
  const auto& names = EnumTraits<TZELVarType>::names;
  const auto index = static_cast<std::size_t>(type);
  return index < names.size() ? std::string(names[index]) : std::to_string(static_cast<int>(type));
}

}  // namespace

UnknownVariableType::UnknownVariableType(TZELVarType type)
    : std::runtime_error("no text can be written into a variable of the type " + typeName(type)), type_(type) {}

bool isTextWritable(TZELVarType type) noexcept {
  return type == vtBoolean || type == vtInteger || type == vtFloat || type == vtString;
}

void writeVariableText(IZELVariableManager& variables, std::uint16_t id, TZELVarType type, std::string_view text,
                       char decimalSeparator) {
  switch (type) {
    case vtBoolean:
      variables.WriteVariableBoolean(id, textToBoolean(text, decimalSeparator));
      return;
    case vtInteger:
      variables.WriteVariableInteger(id, textToInteger(text));
      return;
    case vtFloat:
      variables.WriteVariableFloat(id, textToFloat(text, decimalSeparator));
      return;
    case vtString:
      variables.WriteVariableString(id, std::string(text));
      return;
    case vtVariant:
    case vtArray:
      break;
  }
  throw UnknownVariableType(type);
}

}  // namespace zel::access
