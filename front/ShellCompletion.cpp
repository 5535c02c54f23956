#include "ShellCompletion.h"

#include "Options.h"

#include "cli/ShellQuoting.h"

#include <string>

namespace zel::front {
namespace {

// How many words follow an option: those its argument names ("VARIABLE VALUE" is two).
int wordsTaken(const OptionInfo& o) {
  if (o.argument.empty()) return 0;
  int n = 1;
  for (const char c : o.argument) n += c == ' ' ? 1 : 0;
  return n;
}

std::string longForms() {
  std::string s;
  for (const OptionInfo& o : options()) {
    if (!s.empty()) s += ' ';
    s += o.longForm;
  }
  return s;
}

std::string print(std::string_view s) { return std::string(s); }

// The walk over the words before the one completed, the same in bash and zsh: which option's
// words, if any, the current word belongs to. `kind` becomes "host" or "value".
std::string walkCases(bool zsh) {
  std::string s;
  for (const OptionInfo& o : options()) {
    const int n = wordsTaken(o);
    if (n == 0) continue;
    const std::string kind = o.option == Option::Host ? "host" : "value";
    s += "      " + print(zsh ? "(" : "") + print(o.longForm) + "|" + print(o.shortForm) + ") ";
    s += "((at > i && at <= i + " + std::to_string(n) + ")) && kind=" + kind + "; ((i += " + std::to_string(n + 1) +
         ")) ;;\n";
  }
  return s;
}

void bash(std::FILE* out) {
  std::string walk = walkCases(false);
  std::fprintf(out,
               "# bash completion for ZELCommand, written from its option table.\n"
               "_ZELCommand() {\n"
               "  COMPREPLY=()\n"
               "  local cur=${COMP_WORDS[COMP_CWORD]} at=$COMP_CWORD i=1 kind=\"\" o\n"
               "  while ((i < COMP_CWORD)); do\n"
               "    case ${COMP_WORDS[i]^^} in\n"
               "%s"
               "      *) ((i += 1)) ;;\n"
               "    esac\n"
               "  done\n"
               "  case $kind in\n"
               "    host) COMPREPLY=($(compgen -A hostname -- \"$cur\")); return 0 ;;\n"
               "    value) return 0 ;;\n"
               "  esac\n"
               "  [[ -z $cur || $cur == -* ]] || return 0\n"
               "  for o in %s; do\n"
               "    [[ $o == \"${cur^^}\"* ]] && COMPREPLY+=(\"$o\")\n"
               "  done\n"
               "  # --help and --version count only as the one word of the command line.\n"
               "  if ((COMP_CWORD == 1 && ${#COMP_WORDS[@]} == 2)); then\n"
               "    for o in --help --version; do [[ $o == \"$cur\"* ]] && COMPREPLY+=(\"$o\"); done\n"
               "  fi\n"
               "  return 0\n"
               "}\n\n"
               "complete -F _ZELCommand ZELCommand\n",
               walk.c_str(), longForms().c_str());
}

void zsh(std::FILE* out) {
  std::string walk = walkCases(true);
  std::fprintf(out,
               "#compdef ZELCommand\n"
               "# zsh completion for ZELCommand, written from its option table.\n"
               "_ZELCommand() {\n"
               "  local cur=${words[CURRENT]} at=$((CURRENT - 1)) i=1 kind= o\n"
               "  local -a found\n"
               "  while ((i < at)); do\n"
               "    case ${(U)words[i + 1]} in\n"
               "%s"
               "      (*) ((i += 1)) ;;\n"
               "    esac\n"
               "  done\n"
               "  case $kind in\n"
               "    (host) _hosts; return ;;\n"
               "    (value) return 1 ;;\n"
               "  esac\n"
               "  [[ -z $cur || $cur == -* ]] || return 1\n"
               "  for o in %s; do\n"
               "    [[ $o == ${(U)cur}* ]] && found+=($o)\n"
               "  done\n"
               "  if ((CURRENT == 2 && ${#words} == 2)); then\n"
               "    for o in --help --version; do [[ $o == $cur* ]] && found+=($o); done\n"
               "  fi\n"
               "  # -U: an option typed in another letter case is still replaced by its long form.\n"
               "  compadd -U -- $found\n"
               "}\n\n"
               "if [[ $funcstack[1] == _ZELCommand ]]; then\n"
               "  _ZELCommand \"$@\"\n"
               "else\n"
               "  compdef _ZELCommand ZELCommand\n"
               "fi\n",
               walk.c_str(), longForms().c_str());
}

void fish(std::FILE* out) {
  std::string walk;
  for (const OptionInfo& o : options()) {
    const int n = wordsTaken(o);
    if (n == 0) continue;
    walk += "            case " + print(o.longForm) + " " + print(o.shortForm) + "\n" +
            "                test $at -gt $i -a $at -le (math $i + " + std::to_string(n) + "); and set kind " +
            (o.option == Option::Host ? "host" : "value") + "\n" + "                set i (math $i + " +
            std::to_string(n + 1) + ")\n";
  }
  std::string offers;
  for (const OptionInfo& o : options())
    offers += "    printf '%s\\t%s\\n' " + print(o.longForm) + " " +
              cli::fishQuoted(o.help.substr(0, o.help.find(". "))) + "\n";
  std::fprintf(out,
               "# fish completion for ZELCommand, written from its option table.\n"
               "function __zelcommand_complete\n"
               "    set -l tokens (commandline -opc)\n"
               "    set -l at (math (count $tokens) + 1)\n"
               "    set -l i 2\n"
               "    set -l kind\n"
               "    while test $i -lt $at\n"
               "        switch (string upper -- $tokens[$i])\n"
               "%s"
               "            case '*'\n"
               "                set i (math $i + 1)\n"
               "        end\n"
               "    end\n"
               "    if test \"$kind\" = host\n"
               "        __fish_print_hostnames\n"
               "        return\n"
               "    end\n"
               "    test -n \"$kind\"; and return\n"
               "    set -l cur (commandline -ct)\n"
               "    test -z \"$cur\"; or string match -q -- '-*' $cur; or return\n"
               "%s"
               "    # --help and --version count only as the one word of the command line.\n"
               "    if test $at -eq 2\n"
               "        printf '%%s\\t%%s\\n' --help 'Show the usage' --version 'Show the version'\n"
               "    end\n"
               "end\n\n"
               "complete -c ZELCommand -f -a '(__zelcommand_complete)'\n",
               walk.c_str(), offers.c_str());
}

}  // namespace

bool printCompletion(std::FILE* out, std::string_view shell) {
  if (shell == "bash")
    bash(out);
  else if (shell == "zsh")
    zsh(out);
  else if (shell == "fish")
    fish(out);
  else
    return false;
  return true;
}

}  // namespace zel::front
