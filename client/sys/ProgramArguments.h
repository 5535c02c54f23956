// The words of a program's command line in UTF-8, whatever the system's code page
// (ProgramArgumentsPosix.cpp, ProgramArgumentsWindows.cpp).
#pragma once

#include <string>
#include <vector>

namespace zel {

// The words after the program's name. POSIX systems hand them over in argv, as they are; on
// Windows they are read in UTF-16 from the system's command line and split by its rules
// (CommandLineToArgvW), since argv holds them in the ANSI code page, which lacks most characters.
std::vector<std::string> utf8Arguments(int argc, char** argv);

}  // namespace zel
