// A program's exit codes as one table: the code, and what it means. The documentation's
// EXIT STATUS is written from it, and the program returns the codes it names.
#pragma once

#include "cli/FixedText.h"
#include "cli/ToolDoc.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace zel::cli {

template <class Code>
struct ExitMeaning {
  Code code;
  std::string_view meaning;
};

// EXIT STATUS's items, made when compiling.
template <class Code, std::size_t N>
constexpr std::array<DocItem, N> exitCodeItems(const ExitMeaning<Code> (&table)[N]) {
  std::array<DocItem, N> items{};
  for (std::size_t i = 0; i < N; ++i) items[i] = {decimalText(static_cast<int>(table[i].code)), table[i].meaning};
  return items;
}

}  // namespace zel::cli
