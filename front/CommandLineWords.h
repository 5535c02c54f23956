// The words of the command line (CommandLineWordsPosix.cpp, CommandLineWordsWindows.cpp).
#pragma once

#include "Codeset.h"

#include <string>
#include <vector>

namespace zel::front {

// The words after the program's name, each in the codeset as it reads it, a byte that forms
// no character replaced: names, values and debug records all hold them so. POSIX systems hand
// them over in argv; on Windows they are read in UTF-16 from the system's command line and
// split by its rules (CommandLineToArgvW), so that a character the code page lacks becomes
// "?" instead of a look-alike.
std::vector<std::string> commandLineWords(int argc, char** argv, const Codeset& codeset);

}  // namespace zel::front
