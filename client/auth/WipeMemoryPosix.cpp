// Overwriting a secret on POSIX systems: explicit_bzero, which the compiler may not drop.
#include "Credentials.h"

#include <string.h>

namespace zel {

void wipeMemory(void* data, std::size_t size) noexcept { ::explicit_bzero(data, size); }

}  // namespace zel
