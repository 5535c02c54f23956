// Name-or-ID resolution: a command-line word becomes a script or variable ID, directly from
// five decimal digits or by asking the kernel for the name.
#pragma once

#include "Codeset.h"
#include "kernel/UZELKernel.h"

#include <cstdint>
#include <string_view>

namespace zel::front {

bool CharInList(char c, std::string_view list, bool CaseSensitive) noexcept;
bool IsNumeric(std::string_view text) noexcept;

// Never fail: whatever goes wrong in a name lookup gives 0.
std::int32_t ResolveScriptID(IZELKernel& kernel, std::string_view word, const Codeset& codeset);
std::int32_t ResolveVariableID(IZELKernel& kernel, std::string_view word, const Codeset& codeset);

}  // namespace zel::front
