/*
 * Overwrites the characters before clear(), which alone would leave them in memory.
 */
#include "Credentials.h"

namespace zel {

void wipe(std::string& secret) noexcept {
  if (!secret.empty()) wipeMemory(secret.data(), secret.size());
  secret.clear();
}

}  // namespace zel
