#include "ProgramArguments.h"

namespace zel::tools {

std::vector<char*> argumentPointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size());
  for (std::string& word : words) pointers.push_back(word.data());
  return pointers;
}

std::filesystem::path argumentPath(std::string_view utf8) {
  // From UTF-8 explicitly: a narrow string would be read in the ANSI code page on Windows.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace zel::tools
