// Writing a text into a variable by the variable's own type: the text becomes a boolean, an
// integer, a float or a string by the command line's rules (TextToNumber.h), and the write
// operation of that type carries it.
#pragma once

#include "api/UZELVarTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

class IZELVariableManager;

namespace zel::access {

// A variable of a type no text is written into (vtVariant, vtArray).
class UnknownVariableType : public std::runtime_error {
 public:
  explicit UnknownVariableType(TZELVarType type);
  [[nodiscard]] TZELVarType type() const noexcept { return type_; }

 private:
  TZELVarType type_;
};

// A value as one of the four write operations takes it.
using TypedValue = std::variant<bool, std::int32_t, double, std::string>;

// The text by the type's rule: boolean, integer and float by TextToNumber's rules
// (decimalSeparator for floats and booleans), a string as it is (UTF-8). Throws
// UnknownVariableType for a type without a rule, ConversionError naming the text when the rule
// refuses it.
TypedValue textToTypedValue(TZELVarType type, std::string_view text, char decimalSeparator);

// The write operation of the value's type.
void writeTypedValue(IZELVariableManager& variables, std::uint16_t id, const TypedValue& value);

// Both: nothing is written when the conversion throws; the write call's errors as they come.
void writeVariableText(IZELVariableManager& variables, std::uint16_t id, TZELVarType type, std::string_view text,
                       char decimalSeparator);

}  // namespace zel::access
