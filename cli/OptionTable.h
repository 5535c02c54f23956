// The one form of an option table: each option is one entry, read by the parser, the help
// text, the man page and the completion scripts alike. A table's Syntax says how its options
// are spelled and matched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
  std::string_view longName;   // without its leading dashes
  char shortName = 0;          // 0: no short form
  std::string_view valueName;  // "HOST"; empty when the option takes no value; "NAME VALUE" takes two words
  ValueKind valueKind = ValueKind::None;
  std::string_view help;
  SynopsisForm form = {};
  int pass = 1;  // for a table read in passes: the pass that reads the option
  // The subcommands the option belongs to, as the help names them ("get, watch"); empty: it
  // belongs to every one. The help and man page put them before the help ("get, watch: ...").
  std::string_view scope = {};
};

// The option as one that belongs to the subcommands named.
constexpr OptionDoc scoped(std::string_view scope, OptionDoc option) {
  option.scope = scope;
  return option;
}

// What the help, the man page and the completion say of the option: its help, after its scope.
std::string helpOf(const OptionDoc& option);

// Whether the option belongs to the subcommand (its scope is empty, or names it).
bool belongsTo(const OptionDoc& option, std::string_view subcommand);

// How a table's options are written and matched. The defaults are getopt_long's.
struct Syntax {
  bool anyCase = false;         // "-host" matches -HOST (ASCII letters only)
  bool singleDashLong = false;  // long options lead with one dash ("-HOST"), not two
  // Words are the program's to read: a word matches an option or is a word, never a mistake,
  // and the table is read in passes (readPass) rather than split (splitCommandLine).
  bool wordsStay = false;
};

std::string longSpelling(const OptionDoc& option, const Syntax& syntax);  // "--host", "-HOST"
std::string shortSpelling(const OptionDoc& option);                       // "-H"; empty for none

// How many words the option's value takes: those its value name names ("NAME VALUE" is two).
int wordsTaken(const OptionDoc& option);

// Whether the word is the spelling, by the table's letter case rule.
bool spelledAs(std::string_view word, std::string_view spelling, const Syntax& syntax);
// Whether the word is the option, spelled whole (long or short).
bool isSpelled(std::string_view word, const OptionDoc& option, const Syntax& syntax);

}  // namespace zel::cli
