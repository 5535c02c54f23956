// Equality of short byte strings, names mostly, without a call: a loop over a dozen bytes is
// quicker than memcmp's call and set-up, and decoding compares a name for every element.
#pragma once

#include <cstddef>
#include <string_view>

namespace zel {

[[gnu::always_inline]] inline bool shortEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() > 32) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace zel
