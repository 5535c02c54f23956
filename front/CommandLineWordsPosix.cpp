// The command line on POSIX systems: argv, in the locale's codeset.
#include "CommandLineWords.h"

namespace zel::front {

std::vector<std::string> commandLineWords(int argc, char** argv, const Codeset& codeset) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(codeset.clean(argv[i]));
  return words;
}

}  // namespace zel::front
