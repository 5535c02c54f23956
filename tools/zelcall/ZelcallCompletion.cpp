/*
 * Turns the service tables and the option table into one completion script that carries the words
 * to offer. completionWords builds a flat table from a context (what has been typed, or an option)
 * to the words that may follow it; writeCompletion builds that table once and hands it to the
 * builder of the shell asked for. The three builders render the table as case branches and put
 * them, with the version and the option spellings, into an embedded template, whose placeholders
 * have to match the names given here.
 */
#include "ZelcallCompletion.h"

#include "Describe.h"
#include "ZelcallVerbDocs.h"

#include "api/Registry.h"
#include "cli/Completion.h"
#include "cli/ScriptTemplate.h"
#include "cli/ShellQuoting.h"
#include "embedded/ZelcallBashTemplate.h"
#include "embedded/ZelcallFishTemplate.h"
#include "embedded/ZelcallZshTemplate.h"

#include "zel/Version.h"

namespace zel::zelcall {
namespace {

using cli::OptionDoc;
using cli::ValueKind;

std::string longForm(const OptionDoc& o) { return cli::longSpelling(o, {}); }

// The words are joined unquoted, so each must be one plain shell word, as "GetVariable" or
// "VariableID=" is; a space within one would make two of it.
std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) {
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

// The context's case in _zelcall_words: bash and zsh differ only in the pattern's parenthesis.
std::string wordCases(const std::vector<WordList>& table, std::string_view open, std::string_view reply) {
  // For the context "IZELScriptEngine ExecuteScript" with the words "ScriptID=" and "DoWait=",
  // bash gets the quoted context and then ") _zelcall_reply=(ScriptID= DoWait=) ;;"; zsh gets a
  // "(" before the context and "reply" as the array.
  std::string s;
  for (const WordList& w : table)
    s += "    " + std::string(open) + cli::singleQuoted(w.context) + ") " + std::string(reply) + "=(" +
         joined(w.words) + ") ;;\n";
  return s;
}

std::string bash(std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  return cli::filledTemplate(embedded::kZelcallBashTemplate,
                             {{"VERSION", std::string(kVersion)},
                              {"WORD_LISTS", wordCases(table, "", "_zelcall_reply")},
                              {"VALUE_OPTIONS", cli::spellingList(options, {}, "|", true, true)},
                              {"OPTION_VALUES", cli::valueCases(options, {}, Shell::Bash, "_zelcall")},
                              {"OPTIONS", cli::spellingList(options, {}, " ", true, false)}});
}

std::string zsh(std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  return cli::filledTemplate(embedded::kZelcallZshTemplate,
                             {{"VERSION", std::string(kVersion)},
                              {"WORD_LISTS", wordCases(table, "(", "reply")},
                              {"VALUE_OPTIONS", cli::spellingList(options, {}, "|", true, true)},
                              {"OPTION_VALUES", cli::valueCases(options, {}, Shell::Zsh, "_zelcall")},
                              {"OPTIONS", cli::spellingList(options, {}, " ", true, false)}});
}

std::string fish(std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  // Each word is printed on a line of its own: printf repeats its format for every argument, and
  // the doubled backslash leaves the \n for printf to turn into the line's end.
  std::string cases;
  for (const WordList& w : table)
    cases += "        case " + cli::fishQuoted(w.context) + "\n            printf '%s\\n' " + joined(w.words) + '\n';
  return cli::filledTemplate(embedded::kZelcallFishTemplate,
                             {{"VERSION", std::string(kVersion)},
                              {"WORD_LISTS", cases},
                              {"VALUE_OPTIONS", cli::spellingList(options, {}, " ", true, true)},
                              {"OPTION_ENTRIES", cli::fishCompleteLines("zelcall", options, {}, "__zelcall_words")}});
}

}  // namespace

std::vector<WordList> completionWords(std::span<const OptionDoc> options) {
  std::vector<WordList> table;
  // This list and the next never enter the table under their empty context: they gather words that
  // the loop over the options copies under each option's spelling.
  WordList services{"", {}};
  WordList described{"", {}};
  // The first word: the verbs first, then the services of the generic call.
  WordList first{"", {}};
  for (const std::string_view verb : verbNames()) first.words.emplace_back(verb);
  for (const ServiceInfo* s : allServices()) {
    services.words.emplace_back(s->name);
    described.words.emplace_back(s->name);
    first.words.emplace_back(s->name);
  }
  table.push_back(first);
  for (const ServiceInfo* s : allServices()) {
    WordList ops{std::string(s->name), {}};
    for (const OperationInfo& op : s->operations) {
      ops.words.emplace_back(op.name);
      described.words.push_back(std::string(s->name) + "." + std::string(op.name));
      WordList params{std::string(s->name) + " " + std::string(op.name), {}};
      for (const ParamInfo& p : op.params) {
        params.words.push_back(std::string(p.name) + "=");
        const TypeInfo& type = p.type();
        // The context has the parameter's name without the "=" that its word carries. Kinds other
        // than enumerations and booleans leave the list empty, and it is then dropped.
        WordList values{params.context + " " + std::string(p.name), {}};
        if (type.kind == Kind::Enum)
          for (const std::string_view e : type.enumInfo->names) values.words.emplace_back(e);
        else if (type.kind == Kind::Boolean)
          values.words = {"true", "false"};
        if (!values.words.empty()) table.push_back(std::move(values));
      }
      if (!params.words.empty()) table.push_back(std::move(params));
    }
    table.push_back(std::move(ops));
  }
  for (const TypeInfo* t : describedTypes()) described.words.emplace_back(t->xmlName);
  // Has to come after described has received its services, operations and types. The words are
  // copied, not moved, as several options may share a kind; options of other kinds get no entry. A
  // shell added to this list needs a branch in writeCompletion too.
  for (const OptionDoc& o : options) {
    if (o.valueKind == ValueKind::Service)
      table.push_back({longForm(o), services.words});
    else if (o.valueKind == ValueKind::Described)
      table.push_back({longForm(o), described.words});
    else if (o.valueKind == ValueKind::Shell)
      table.push_back({longForm(o), {"bash", "zsh", "fish"}});
  }
  return table;
}

void writeCompletion(std::ostream& out, Shell shell, std::span<const OptionDoc> options) {
  const std::vector<WordList> table = completionWords(options);
  switch (shell) {
    case Shell::Bash:
      out << bash(options, table);
      return;
    case Shell::Zsh:
      out << zsh(options, table);
      return;
    case Shell::Fish:
      out << fish(options, table);
      return;
  }
}

}  // namespace zel::zelcall
