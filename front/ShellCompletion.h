// Completion scripts for ZELCommand's options (bash, zsh, fish), written from the option table
// at build time. Options match in any letter case, so the completion does too.
#pragma once

#include <cstdio>
#include <string_view>

namespace zel::front {

// False for a shell it knows nothing of (the known ones: bash, zsh, fish).
bool printCompletion(std::FILE* out, std::string_view shell);

}  // namespace zel::front
