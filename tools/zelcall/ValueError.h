// A value given on the command line that cannot be used: JSON that does not parse, a field the
// record lacks, a file that cannot be read. A bad argument like any command-line mistake (exit
// code 2), but told without the usage, which says nothing about it.
#pragma once

#include "cli/CommandLineError.h"

namespace zel::zelcall {

class ValueError final : public cli::CommandLineError {
 public:
  using CommandLineError::CommandLineError;
};

}  // namespace zel::zelcall
