// The parts of the shells' completion scripts written from an option table; each program fills
// its own templates (ScriptTemplate.h) with them.
#pragma once

#include "cli/OptionTable.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zel::cli {

enum class Shell { Bash, Zsh, Fish };

std::optional<Shell> shellNamed(std::string_view name);  // bash, zsh, fish

// "--host|-H": an option's spellings as a case pattern.
std::string casePattern(const OptionDoc& option, const Syntax& syntax);

// The spellings of the options, apart by `separator`: long ones, and short ones too when
// `withShort`; only those that take a value when `valueTakersOnly`.
std::string spellingList(std::span<const OptionDoc> options, const Syntax& syntax, std::string_view separator,
                         bool withShort, bool valueTakersOnly);

// The help text up to the first of `ends`, without the spaces before it: enough for a menu.
std::string_view menuText(std::string_view help, std::string_view ends);

// A table whose words stay the program's: for each option that takes words, the case of the walk
// over the words before the one completed that tells whether the word completed is one of them.
// `kind` becomes "host" for a host's option, else "value"; `at` is the word completed, `i` the
// word the walk stands on.
std::string wordWalkCases(std::span<const OptionDoc> options, const Syntax& syntax, Shell shell);

// fish's menu of the options: a printf line an option, its spelling and menu text ending at ". ".
std::string fishOptionOffers(std::span<const OptionDoc> options, const Syntax& syntax);

// How each option's value is completed in bash or zsh, for those of a host, a file or a word
// list. `functions` leads the names of the script's own functions: FUNCTIONS_words (given the
// option's spelling, the word list), and in bash FUNCTIONS_offer and its FUNCTIONS_reply.
std::string valueCases(std::span<const OptionDoc> options, const Syntax& syntax, Shell shell,
                       std::string_view functions);

// fish's "complete -c PROGRAM" line an option, with its value's completion and menu text.
std::string fishCompleteLines(std::string_view program, std::span<const OptionDoc> options, const Syntax& syntax,
                              std::string_view wordsFunction);

// Whether the option's values are a list of words the program writes into its script.
bool takesWordList(ValueKind kind);

}  // namespace zel::cli
