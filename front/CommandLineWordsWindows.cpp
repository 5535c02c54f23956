// The command line on Windows: the process's UTF-16 command line, split by the system's rules
// and converted to the ANSI code page.
#include "CommandLineWords.h"
#include "client/sys/ProgramArguments.h"

namespace zel::front {

std::vector<std::string> commandLineWords(int argc, char** argv, const Codeset& codeset) {
  std::vector<std::string> words;
  for (const std::string& word : utf8Arguments(argc, argv)) words.push_back(codeset.fromUtf8(word));
  return words;
}

}  // namespace zel::front
