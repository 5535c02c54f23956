// zelcall's verbs, the everyday calls by a variable's or script's name: their words and their
// documentation, one table that the command line, the help text, the man page and the
// completion read.
#pragma once

#include "cli/ToolDoc.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zel::zelcall {

enum class Verb { Get, Set, Run, Watch, Wait };

struct VerbDoc {
  Verb verb;
  std::string_view name;      // "get"
  std::string_view operands;  // "NAME-OR-ID ..."; the verb's own options come from their rows (cli::scoped)
  std::string_view text;      // what it does
};

std::span<const VerbDoc> verbDocs();
std::vector<std::string_view> verbNames();

// The verb the word is (exactly, in lower case), if any.
std::optional<Verb> verbNamed(std::string_view word);

// The verbs as the documentation lists them: "get [--json] NAME-OR-ID ..." and its text.
std::span<const cli::DocItem> verbItems();

}  // namespace zel::zelcall
