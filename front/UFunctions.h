// Name-or-ID resolution for the command front end: a command-line word becomes a script or
// variable ID by the shared rule (access/NameOrID.h), the word read in the locale's codeset.
#pragma once

#include "Codeset.h"
#include "access/NameOrID.h"
#include "kernel/UZELKernel.h"

#include <cstdint>
#include <string_view>

namespace zel::front {

using access::CharInList;
using access::IsNumeric;

// Never fail: whatever goes wrong in a name lookup gives 0.
std::int32_t ResolveScriptID(IZELKernel& kernel, std::string_view word, const Codeset& codeset);
std::int32_t ResolveVariableID(IZELKernel& kernel, std::string_view word, const Codeset& codeset);

}  // namespace zel::front
