// The command line of the tools (zelcall, zel-kernel-sim) as a table of options: one table
// drives the parsing, the --help text, the man page and the shell completion.
//
// The rules, those of getopt_long: options may stand anywhere before a lone "--" (everything
// after it is an operand); a long option's value follows as the next word or after "="
// (--port 3773, --port=3773); a short option's value follows as the next word or joined to it
// (-P 3773, -P3773).
#pragma once

#include "client/Errors.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cli {

// What an option's value is: for the completion of the value and nothing else.
enum class ValueKind : std::uint8_t {
  None,       // the option takes no value
  Text,       // anything; nothing to complete
  Host,       // a host name
  File,       // a file name
  Service,    // a service name (zelcall's tables)
  Described,  // a service, operation, record or enumeration name (zelcall's tables)
  Shell,      // bash, zsh or fish
};

// Where an option stands in the synopsis: in brackets among the options of the main form
// ("[-H HOST]"), or at the head of a form of its own ("--list [SERVICE]").
struct SynopsisForm {
  bool own = false;
  std::string_view operands;  // what follows the option (and its value) in its own form
};
constexpr SynopsisForm ownForm(std::string_view operands = {}) { return {true, operands}; }

struct OptionDoc {
  std::string_view longName;   // without the leading "--"
  char shortName = 0;          // 0: no short form
  std::string_view valueName;  // "HOST"; empty when the option takes no value
  ValueKind valueKind = ValueKind::None;
  std::string_view help;
  SynopsisForm form = {};
};

// A table entry: the documentation and what the option does to a program's settings. A new
// option is one entry.
template <class Settings>
struct Option {
  OptionDoc doc;
  void (*apply)(Settings& settings, std::string_view value);  // throws CommandLineError
};

// A command line that the program cannot act on: exit code 2 and the message. The user's
// mistake, unlike zel::UsageError, which is a program's mistake in calling the library.
class CommandLineError final : public Error {
 public:
  using Error::Error;
  [[nodiscard]] const char* kind() const noexcept override { return "CommandLineError"; }
};

struct ParsedOption {
  std::size_t index;    // into the table
  std::string spelled;  // the option as written ("-P", "--port"), for messages
  std::string value;
};

struct ParsedLine {
  std::vector<ParsedOption> options;  // in command-line order
  std::vector<std::string> operands;  // the words that are no option
};

// Splits the words (argv without the program name) by the table. Throws CommandLineError for an
// unknown option ("unknown option '--bogus'"), a missing value ("-H needs a value") or a value
// given to an option that takes none ("--help takes no value").
ParsedLine splitCommandLine(std::span<const OptionDoc> options, std::span<char* const> words);

// The documentation part of a table, in table order.
template <class Settings, std::size_t N>
std::vector<OptionDoc> docsOf(const Option<Settings> (&table)[N]) {
  std::vector<OptionDoc> docs;
  for (const Option<Settings>& o : table) docs.push_back(o.doc);
  return docs;
}

// Parses the words and applies each option to the settings in command-line order; returns
// the operands.
template <class Settings, std::size_t N>
std::vector<std::string> applyCommandLine(const Option<Settings> (&table)[N], Settings& settings,
                                          std::span<char* const> words) {
  const std::vector<OptionDoc> docs = docsOf(table);
  ParsedLine line = splitCommandLine(docs, words);
  for (const ParsedOption& o : line.options) table[o.index].apply(settings, o.value);
  return std::move(line.operands);
}

// "-H, --host HOST" / "    --list" as a help text shows an option.
std::string optionSynopsis(const OptionDoc& option);

}  // namespace zel::cli
