// Shell completion scripts for zelcall (bash, zsh, fish), generated from the option table, the
// verbs and the service tables: options and their values, verbs, services, operations, parameter names
// ("VariableID=") and the enumerators of a parameter's type. The words are written into the
// script, so completing runs nothing but the shell.
#pragma once

#include "cli/Completion.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::zelcall {

using cli::Shell;
using cli::shellNamed;

// The words to offer after a context: "" (the verbs, then the services), "SERVICE" (its operations),
// "SERVICE OPERATION" (its parameters, each with "="), "SERVICE OPERATION PARAMETER" (the
// values of an enumeration or boolean parameter), "--OPTION" (the values of an option that
// takes one of a list).
struct WordList {
  std::string context;
  std::vector<std::string> words;
};
std::vector<WordList> completionWords(std::span<const cli::OptionDoc> options);

void writeCompletion(std::ostream& out, Shell shell, std::span<const cli::OptionDoc> options);

}  // namespace zel::zelcall
