/*
 * Generates the parts of bash, zsh and fish completion scripts as text, from the same option table
 * that describes the command line. The word-walk cases find out whether the cursor stands on an
 * option's value, and the value cases produce the candidates for it. Fish gets its own lines for
 * offering and declaring options. The functions keep no state and follow table order, so a new
 * table entry shows up in each part that applies to its kind.
 */
#include "cli/Completion.h"

#include "cli/ShellQuoting.h"

namespace zel::cli {

// Names match exactly, so "Bash" gives nullopt.
std::optional<Shell> shellNamed(std::string_view name) {
  if (name == "bash") return Shell::Bash;
  if (name == "zsh") return Shell::Zsh;
  if (name == "fish") return Shell::Fish;
  return std::nullopt;
}

std::string casePattern(const OptionDoc& option, const Syntax& syntax) {
  std::string s = longSpelling(option, syntax);
  if (option.shortName != 0) s += "|" + shortSpelling(option);
  return s;
}

std::string spellingList(std::span<const OptionDoc> options, const Syntax& syntax, std::string_view separator,
                         bool withShort, bool valueTakersOnly) {
  std::string s;
  for (const OptionDoc& o : options) {
    if (valueTakersOnly && o.valueName.empty()) continue;
    if (!s.empty()) s += separator;
    s += longSpelling(o, syntax);
    if (withShort && o.shortName != 0) s += std::string(separator) + shortSpelling(o);
  }
  return s;
}

std::string_view menuText(std::string_view help, std::string_view ends) {
  // A single ending is searched for as it is, several as a set of characters. With "(;" the help
  // "Port (1 to 9); optional" becomes "Port", its trailing space trimmed; with no ending found the
  // whole text stays.
  help = help.substr(0, ends.size() == 1 ? help.find(ends) : help.find_first_of(ends));
  while (!help.empty() && help.back() == ' ') help.remove_suffix(1);
  return help;
}

// These kinds get their candidates from the script's words function, called with the option's long
// spelling, rather than from the shell's own host or file completion.
bool takesWordList(ValueKind kind) {
  return kind == ValueKind::Service || kind == ValueKind::Described || kind == ValueKind::Shell;
}

std::string wordWalkCases(std::span<const OptionDoc> options, const Syntax& syntax, Shell shell) {
  std::string s;
  for (const OptionDoc& o : options) {
    const int n = wordsTaken(o);
    if (n == 0) continue;
    const std::string kind = o.valueKind == ValueKind::Host ? "host" : "value";
    // An option at word i owns words i + 1 to i + n, and the walk goes on at i + n + 1. With n = 1
    // and i = 2, a cursor at word 3 sets kind, and i becomes 4.
    const std::string taken = std::to_string(n), step = std::to_string(n + 1);
    if (shell == Shell::Fish) {
      s += "            case " + longSpelling(o, syntax) + " " + shortSpelling(o) + "\n" +
           "                test $at -gt $i -a $at -le (math $i + " + taken + "); and set kind " + kind + "\n" +
           "                set i (math $i + " + step + ")\n";
    } else {
      s += "      " + std::string(shell == Shell::Zsh ? "(" : "") + casePattern(o, syntax) + ") ";
      s += "((at > i && at <= i + " + taken + ")) && kind=" + kind + "; ((i += " + step + ")) ;;\n";
    }
  }
  return s;
}

std::string fishOptionOffers(std::span<const OptionDoc> options, const Syntax& syntax) {
  std::string s;
  for (const OptionDoc& o : options) {
    const std::string help = helpOf(o);
    // Prints the option and its description separated by a tab, as fish expects. Only the first
    // sentence of the help is kept, or all of it when no ". " occurs.
    s +=
        "    printf '%s\\t%s\\n' " + longSpelling(o, syntax) + " " + fishQuoted(help.substr(0, help.find(". "))) + "\n";
  }
  return s;
}

std::string valueCases(std::span<const OptionDoc> options, const Syntax& syntax, Shell shell,
                       std::string_view functions) {
  const std::string f(functions);
  std::string s;
  for (const OptionDoc& o : options) {
    const bool named = o.valueKind == ValueKind::Host || o.valueKind == ValueKind::File;
    // Values of other kinds have nothing to offer, so they get no case.
    if (!named && !takesWordList(o.valueKind)) continue;
    // In bash, and for zsh word lists, the script's $prefix is put before each candidate. The zsh
    // host and file completers match by themselves, so there compset moves the part up to "=" out
    // of the way instead.
    const std::string pattern = casePattern(o, syntax), words = f + "_words " + longSpelling(o, syntax);
    if (shell == Shell::Bash && named)
      s += "      " + pattern + ") found=($(compgen " + (o.valueKind == ValueKind::Host ? "-A hostname" : "-f") +
           " -- \"$value\")); " + f + "_offer \"$cur\" \"$rl\" \"${found[@]/#/$prefix}\" ;;\n";
    else if (shell == Shell::Bash)
      s += "      " + pattern + ") " + words + "; " + f + "_offer \"$cur\" \"$rl\" \"${" + f +
           "_reply[@]/#/$prefix}\" ;;\n";
    else if (named)
      s += "      (" + pattern + ") [[ -n $prefix ]] && compset -P '*='; " +
           (o.valueKind == ValueKind::Host ? "_hosts" : "_files") + " ;;\n";
    else
      s += "      (" + pattern + ") " + words + "; compadd -- ${reply/#/$prefix} ;;\n";
  }
  return s;
}

std::string fishCompleteLines(std::string_view program, std::span<const OptionDoc> options, const Syntax& syntax,
                              std::string_view wordsFunction) {
  std::string s;
  for (const OptionDoc& o : options) {
    s += "complete -c " + std::string(program);
    if (o.shortName != 0) s += std::string(" -s ") + o.shortName;
    s += " -l " + std::string(o.longName);
    // With -r -F a value is required and files are offered; -x also requires one but keeps files
    // out, leaving just what -a adds below. An option without a value gets neither.
    if (o.valueKind == ValueKind::File)
      s += " -r -F";
    else if (!o.valueName.empty())
      s += " -x";
    if (o.valueKind == ValueKind::Host)
      s += " -a '(__fish_print_hostnames)'";
    else if (takesWordList(o.valueKind))
      s += " -a '(" + std::string(wordsFunction) + " " + longSpelling(o, syntax) + ")'";
    s += " -d " + fishQuoted(menuText(helpOf(o), "(;")) + '\n';
  }
  return s;
}

}  // namespace zel::cli
