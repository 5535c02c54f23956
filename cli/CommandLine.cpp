/*
 * Turns the words of a command line into options with their values and plain operands, in one walk
 * from left to right. Each word is first tested for being an operand, then looked up by its long
 * or short spelling, and only then given its value, from the same word or the next. Options are
 * reported by their index in the table, so the caller's table must keep the order of the
 * documentation passed in. The first mistake throws, and nothing parsed so far is returned.
 */
#include "cli/CommandLine.h"

#include <optional>

namespace zel::cli {
namespace {

// The position of the match is left in index. Without a match index equals options.size(), so it
// may be used only when the result is not null.
const OptionDoc* findLong(std::span<const OptionDoc> options, std::string_view spelled, const Syntax& syntax,
                          std::size_t& index) {
  for (index = 0; index < options.size(); ++index)
    if (spelledAs(spelled, longSpelling(options[index], syntax), syntax)) return &options[index];
  return nullptr;
}

const OptionDoc* findShort(std::span<const OptionDoc> options, std::string_view spelled, const Syntax& syntax,
                           std::size_t& index) {
  // A shortName of 0 means the option has no short form, so it is passed over before a spelling is
  // made from it.
  for (index = 0; index < options.size(); ++index)
    if (options[index].shortName != 0 && spelledAs(spelled, shortSpelling(options[index]), syntax))
      return &options[index];
  return nullptr;
}

bool isNumberLead(char c) noexcept { return (c >= '0' && c <= '9') || c == '.'; }

bool hasShortNumberOption(std::span<const OptionDoc> options) noexcept {
  for (const OptionDoc& o : options)
    if (isNumberLead(o.shortName)) return true;
  return false;
}

}  // namespace

ParsedLine splitCommandLine(std::span<const OptionDoc> options, std::span<char* const> words, const Syntax& syntax) {
  ParsedLine line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") {
      for (++i; i < words.size(); ++i) line.operands.emplace_back(words[i]);
      break;
    }
    // A lone "-" is an operand by custom (standard input), as is every word not led by "-", and
    // a negative number ("-7", "-.5") when no short option is spelled with a digit or a point.
    if (word.size() < 2 || word[0] != '-' || (isNumberLead(word[1]) && !hasShortNumberOption(options))) {
      line.operands.emplace_back(word);
      continue;
    }
    std::size_t index = 0;
    const OptionDoc* option = nullptr;
    std::string spelled;
    std::optional<std::string> joined;  // a value written into the same word
    if (word.starts_with("--")) {
      const std::size_t eq = word.find('=');
      // Without "=" the find gives npos and substr keeps the whole word. "--port=3773" splits into
      // "--port" and "3773", while "--port=" still counts as having a value, an empty one.
      spelled = std::string(word.substr(0, eq));
      option = findLong(options, spelled, syntax, index);
      if (eq != std::string_view::npos) joined = std::string(word.substr(eq + 1));
      if (option != nullptr && joined && option->valueName.empty()) throw CommandLineError(spelled + " takes no value");
    } else {
      spelled = std::string(word.substr(0, 2));
      option = findShort(options, spelled, syntax, index);
      if (option != nullptr && word.size() > 2) {
        // Short options are not bundled: "-hx" is no option of any table.
        if (option->valueName.empty())
          option = nullptr;
        else
          joined = std::string(word.substr(2));
      }
    }
    if (option == nullptr) throw CommandLineError("unknown option '" + std::string(word) + "'");
    ParsedOption parsed{index, spelled, {}};
    if (!option->valueName.empty()) {
      if (joined) {
        parsed.value = std::move(*joined);
      } else {
        if (i + 1 >= words.size()) throw CommandLineError(spelled + " needs a value");
        // The next word is taken whatever it looks like, even "--" or another option's name, and
        // the increment keeps the loop from reading it again.
        parsed.value = words[++i];
      }
    }
    line.options.push_back(std::move(parsed));
  }
  return line;
}

}  // namespace zel::cli
