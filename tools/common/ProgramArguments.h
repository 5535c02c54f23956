// A tool's command line in UTF-8 (zel::utf8Arguments), the text its JSON values, names and
// messages hold, as the option parser takes it, and the files it names.
#pragma once

#include "client/sys/ProgramArguments.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zel::tools {

// The words as the option parser takes them: pointers into words, which must outlive them.
std::vector<char*> argumentPointers(std::vector<std::string>& words);

// The file a word of the command line names.
std::filesystem::path argumentPath(std::string_view utf8);

}  // namespace zel::tools
