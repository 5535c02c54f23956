/*
 * Answers questions about single entries of an option table: how an option is spelled, whether a
 * word matches it, how many words its value takes and which subcommands it serves. The spellings
 * are built in one place from the Syntax, and isSpelled compares against those same strings, so
 * what is shown and what is matched agree.
 */
#include "cli/OptionTable.h"

namespace zel::cli {
namespace {

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool spelledAs(std::string_view word, std::string_view spelling, const Syntax& syntax) {
  if (word.size() != spelling.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (syntax.anyCase ? asciiUpper(word[i]) != asciiUpper(spelling[i]) : word[i] != spelling[i]) return false;
  return true;
}

std::string longSpelling(const OptionDoc& option, const Syntax& syntax) {
  return (syntax.singleDashLong ? "-" : "--") + std::string(option.longName);
}

std::string shortSpelling(const OptionDoc& option) {
  return option.shortName != 0 ? std::string{'-', option.shortName} : std::string();
}

int wordsTaken(const OptionDoc& option) {
  if (option.valueName.empty()) return 0;
  int n = 1;
  // Each space starts another word, so "NAME VALUE" gives 2; names must be parted by single
  // spaces.
  for (const char c : option.valueName) n += c == ' ' ? 1 : 0;
  return n;
}

bool isSpelled(std::string_view word, const OptionDoc& option, const Syntax& syntax) {
  return spelledAs(word, longSpelling(option, syntax), syntax) ||
         (option.shortName != 0 && spelledAs(word, shortSpelling(option), syntax));
}

std::string helpOf(const OptionDoc& option) {
  if (option.scope.empty()) return std::string(option.help);
  return std::string(option.scope) + ": " + std::string(option.help);
}

bool belongsTo(const OptionDoc& option, std::string_view subcommand) {
  if (option.scope.empty()) return true;
  // For "get, watch" and the subcommand "watch", the first turn compares "get" and the second
  // "watch". Whole names are compared, so "wat" doesn't match.
  for (std::string_view rest = option.scope; !rest.empty();) {
    const std::size_t comma = rest.find(", ");
    if (rest.substr(0, comma) == subcommand) return true;
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
  }
  return false;
}

}  // namespace zel::cli
