// The program's name on POSIX systems: the C library keeps it from argv[0].
#include "ProgramName.h"

#include <cerrno>

namespace zel {

const std::string& programName() {
  static const std::string name = program_invocation_short_name;
  return name;
}

}  // namespace zel
