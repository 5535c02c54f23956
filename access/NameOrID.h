// Name-or-ID: a word of the command line names a script or a variable either by its ID,
// written as exactly five decimal digits, or by its name, which the kernel looks up.
#pragma once

#include "kernel/UZELKernel.h"

#include <cstdint>
#include <string_view>

namespace zel::access {

bool CharInList(char c, std::string_view list, bool CaseSensitive) noexcept;
bool IsNumeric(std::string_view text) noexcept;

// Exactly five decimal digits: an ID, never a name.
bool isFiveDigitID(std::string_view word) noexcept;

// The ID the word names: five digits are the ID itself (00042 is 42, 70000 stays 70000) and no
// call is made; any other word is a name (UTF-8) the kernel looks up. Whatever the lookup
// throws goes to the caller, and what the kernel answers for an unknown name (a fault or an
// ID) is the kernel's.
std::int32_t scriptIDOf(IZELKernel& kernel, std::string_view word);
std::int32_t variableIDOf(IZELKernel& kernel, std::string_view word);

// The kernel's IDs are the low 16 bits of a resolved value.
constexpr std::uint16_t kernelID(std::int32_t resolved) noexcept { return static_cast<std::uint16_t>(resolved); }

}  // namespace zel::access
