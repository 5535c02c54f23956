// Overwriting a secret on Windows: SecureZeroMemory, which the compiler may not drop.
#include "Credentials.h"

#include <windows.h>

namespace zel {

void wipeMemory(void* data, std::size_t size) noexcept { ::SecureZeroMemory(data, size); }

}  // namespace zel
