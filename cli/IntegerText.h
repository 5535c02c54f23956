// The command lines' integer rule, shared by ZELCommand (its -PORT, IDs and integer values) and
// zelcall (its ports), so that a port is written the same way for both tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zel::cli {

// Leading spaces, one sign, then decimal digits or a hexadecimal number introduced by "$", "x",
// "X", "0x" or "0X"; nothing after the last digit. Decimal within the 32-bit signed range;
// hexadecimal up to eight significant digits, 80000000..FFFFFFFF being negative. None for a
// text the rule refuses: each caller words its own error.
std::optional<std::int32_t> integerOfText(std::string_view text);

}  // namespace zel::cli
