// Base64 as XML Schema's base64Binary and HTTP Basic credentials use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

std::string base64Encode(std::span<const std::uint8_t> bytes);
inline std::string base64Encode(std::string_view text) {
  return base64Encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}
// White space is skipped; anything else that is not Base64 throws ConversionError.
std::vector<std::uint8_t> base64Decode(std::string_view text);

}  // namespace zel
