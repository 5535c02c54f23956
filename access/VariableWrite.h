// Writing a text into a variable by the variable's own type: the text becomes a boolean, an
// integer, a float or a string by the command line's rules (TextToNumber.h), and the write
// operation of that type carries it.
#pragma once

#include "api/UZELVarTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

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

// Whether a text can be written into a variable of the type.
bool isTextWritable(TZELVarType type) noexcept;

// Converts the text by the type's rule and writes it with the type's operation: boolean,
// integer and float by TextToNumber's rules (decimalSeparator for floats and booleans), a
// string as it is (UTF-8). Throws UnknownVariableType before converting for a type without a
// rule, ConversionError naming the text when the rule refuses it (nothing is written), and
// whatever the write call throws.
void writeVariableText(IZELVariableManager& variables, std::uint16_t id, TZELVarType type, std::string_view text,
                       char decimalSeparator);

}  // namespace zel::access
