// The texts of simple values on the wire, both ways.
#pragma once

#include "client/base/AsciiCase.h"  // the wire's words compare in ASCII case; their readers get the rule with them

#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

// Appends the shortest decimal form with at most 15 significant digits, "." as point; fixed
// notation for magnitudes from 0.00001 with at most 15 integral digits, else "1.5E-6"; "NaN",
// "INF", "-INF".
void appendFloat(std::string& out, double value);

// Integer text of a response: optional sign and decimal digits, surrounding XML white space
// allowed; throws ConversionError "'%s' ist kein gültiger Integerwert". The range is
// -2147483648..4294967295 so that 32-bit unsigned values keep their full range.
std::int64_t parseWireInteger(std::string_view text);
// A 64-bit integer text (variants typed xsd:long).
std::int64_t parseWireInt64(std::string_view text);
// Float text of a response: "NaN", "INF", "-INF" in any case, or a decimal number with "."
// and an optional exponent; throws ConversionError "'%s' ist kein gültiger Gleitkommawert".
double parseWireFloat(std::string_view text);
// "true" in any case or "1", exactly as given: how the kernel runtime reads an attribute's
// boolean (xsi:nil, mustUnderstand), white space around it included.
bool isTrueText(std::string_view text) noexcept;
// A boolean value's text: isTrueText once the XML white space around it is dropped; anything
// else is false (the kernel runtime raises no error here).
bool parseWireBoolean(std::string_view text);

std::string_view trimXmlSpace(std::string_view s) noexcept;

}  // namespace zel
