#include "ShellCompletion.h"

#include "Options.h"

#include "cli/ScriptTemplate.h"
#include "cli/ShellQuoting.h"
#include "embedded/ZELCommandBashTemplate.h"
#include "embedded/ZELCommandFishTemplate.h"
#include "embedded/ZELCommandZshTemplate.h"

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

std::string bash() {
  return cli::filledTemplate(embedded::kZELCommandBashTemplate,
                             {{"OPTION_WORDS", walkCases(false)}, {"OPTIONS", longForms()}});
}

std::string zsh() {
  return cli::filledTemplate(embedded::kZELCommandZshTemplate,
                             {{"OPTION_WORDS", walkCases(true)}, {"OPTIONS", longForms()}});
}

std::string fish() {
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
  return cli::filledTemplate(embedded::kZELCommandFishTemplate, {{"OPTION_WORDS", walk}, {"OFFERS", offers}});
}

}  // namespace

bool printCompletion(std::FILE* out, std::string_view shell) {
  std::string script;
  if (shell == "bash")
    script = bash();
  else if (shell == "zsh")
    script = zsh();
  else if (shell == "fish")
    script = fish();
  else
    return false;
  std::fwrite(script.data(), 1, script.size(), out);
  return true;
}

}  // namespace zel::front
