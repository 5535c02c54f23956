// A command line that the program cannot act on: the user's mistake, told with the usage.
// Standard library only, so that the programs map it as they like (zelcall: exit code 2).
#pragma once

#include <stdexcept>

namespace zel::cli {

class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zel::cli
