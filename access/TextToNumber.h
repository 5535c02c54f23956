// The command line's number rules: words become integers, floats and booleans exactly as
// batch files have always relied on.
#pragma once

#include <cstdint>
#include <string_view>

namespace zel::access {

// Leading spaces, one sign, then decimal digits or a hexadecimal number introduced by "$", "x",
// "X", "0x" or "0X"; nothing after the last digit. Decimal within the 32-bit signed range;
// hexadecimal up to eight significant digits, 80000000..FFFFFFFF being negative.
// Throws ConversionError naming the text.
std::int32_t textToInteger(std::string_view text);

// Leading spaces, sign, digits, the locale's decimal separator, digits, exponent, trailing
// spaces. The value read (all digits and the exponent together, however many digits) decides
// the range: too large for a double throws ConversionError naming the text; too small to
// represent reads as zero (keeping the sign).
double textToFloat(std::string_view text, char decimalSeparator);

// The same rule in its own range, the platform's extended type (1E400 is a value here;
// 1E5000 is too large).
long double textToExtended(std::string_view text, char decimalSeparator);

// A number in the extended range is true when not zero; else "True"/"False" in any case.
bool textToBoolean(std::string_view text, char decimalSeparator);

}  // namespace zel::access
