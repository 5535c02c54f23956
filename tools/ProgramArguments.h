// A tool's command line in UTF-8, the text its JSON values, names and messages hold, whatever
// the system's code page (ProgramArgumentsPosix.cpp, ProgramArgumentsWindows.cpp), and the
// files it names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cli {

// The words after the program's name. POSIX systems hand them over in argv; on Windows they
// are read in UTF-16 from the system's command line and split by its rules, since argv holds
// them in the ANSI code page, which lacks most characters.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// The words as the option parser takes them: pointers into words, which must outlive them.
std::vector<char*> argumentPointers(std::vector<std::string>& words);

// The file a word of the command line names.
std::filesystem::path argumentPath(std::string_view utf8);

}  // namespace zel::cli
