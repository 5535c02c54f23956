/*
 * Copies argv's words after the first; argc 0 gives none.
 */
#include "ProgramArguments.h"

namespace zel {

std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv + (argc > 0 ? 1 : 0), argv + argc}; }

}  // namespace zel
