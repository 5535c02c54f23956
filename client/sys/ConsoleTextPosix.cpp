// Messages on POSIX systems: the bytes as they are.
#include "ConsoleText.h"

namespace zel {

void writeText(std::FILE* stream, std::string_view text, TextEncoding) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace zel
