/*
 * Generates the bash, zsh and fish completion scripts of zelcall from its option table and the
 * service registry. completionWords turns the registry into word lists, each under a context that
 * says what has been typed so far; writeCompletion builds that table once and hands it to the
 * generator of the chosen shell. Each generator writes the lists and options in its shell's syntax
 * and fills them into an embedded template. The context strings tie the two sides together, so a
 * generated lookup must use exactly the text completionWords stored.
 */
#include "ZelcallCompletion.h"

#include "Describe.h"

#include "api/Registry.h"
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

std::string longForm(const OptionDoc& o) { return "--" + std::string(o.longName); }

// "--host|-H": the spellings of an option as a case pattern.
std::string spellings(const OptionDoc& o) {
  std::string s = longForm(o);
  if (o.shortName != 0) s += std::string("|-") + o.shortName;
  return s;
}

// Every spelling of the options that take a value, for skipping their values.
std::string valueOptionsPattern(std::span<const OptionDoc> options, std::string_view separator) {
  // With "|" this gives a case pattern such as "--host|-H|--port|-P", with " " a plain word list
  // for fish. Options without a value are left out, since no word after them is to be skipped.
  std::string s;
  for (const OptionDoc& o : options) {
    if (o.valueName.empty()) continue;
    if (!s.empty()) s += separator;
    s += longForm(o);
    if (o.shortName != 0) s += std::string(separator) + "-" + o.shortName;
  }
  return s;
}

std::string allSpellings(std::span<const OptionDoc> options) {
  std::string s;
  for (const OptionDoc& o : options) {
    if (!s.empty()) s += ' ';
    s += longForm(o);
    if (o.shortName != 0) s += std::string(" -") + o.shortName;
  }
  return s;
}

// The kinds whose values come from the word table under the option's long form. completionWords
// must add a list for each of them, or the generated script looks up a context that has no case.
bool takesWordList(ValueKind kind) {
  return kind == ValueKind::Service || kind == ValueKind::Described || kind == ValueKind::Shell;
}

// The words go into the scripts unquoted, so a word with a blank in it would become two
// candidates.
std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) {
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

// The help text up to its first parenthesis or semicolon: enough for a completion menu.
std::string_view shortHelp(std::string_view help) {
  // Without either character find_first_of returns npos and the whole text stays; "port (default
  // 3773)" gives "port".
  const std::size_t end = help.find_first_of("(;");
  help = help.substr(0, end);
  while (!help.empty() && help.back() == ' ') help.remove_suffix(1);
  return help;
}

// The context's case in _zelcall_words: bash and zsh differ only in the pattern's parenthesis.
std::string wordCases(const std::vector<WordList>& table, std::string_view open, std::string_view reply) {
  // One line per list: for bash the context comes as 'Name') and the words go to _zelcall_reply,
  // for zsh it comes as ('Name') and they go to reply.
  std::string s;
  for (const WordList& w : table)
    s += "    " + std::string(open) + cli::singleQuoted(w.context) + ") " + std::string(reply) + "=(" +
         joined(w.words) + ") ;;\n";
  return s;
}

std::string bash(std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  std::string values;
  for (const OptionDoc& o : options) {
    // Hosts and files are found by the shell when the user completes, word lists come from the
    // table. An option with free text gets no case, as there is nothing to offer.
    if (o.valueKind == ValueKind::Host || o.valueKind == ValueKind::File) {
      // The expansion /#/$prefix puts $prefix in front of every candidate, so that what is offered
      // matches the whole word being completed and not its value alone.
      values += "      " + spellings(o) + ") found=($(compgen " +
                (o.valueKind == ValueKind::Host ? "-A hostname" : "-f") +
                " -- \"$value\")); _zelcall_offer \"$cur\" \"$rl\" \"${found[@]/#/$prefix}\" ;;\n";
    } else if (takesWordList(o.valueKind)) {
      values += "      " + spellings(o) + ") _zelcall_words " + longForm(o) +
                "; _zelcall_offer \"$cur\" \"$rl\" \"${_zelcall_reply[@]/#/$prefix}\" ;;\n";
    }
  }
  return cli::filledTemplate(embedded::kZelcallBashTemplate, {{"VERSION", std::string(kVersion)},
                                                              {"WORD_LISTS", wordCases(table, "", "_zelcall_reply")},
                                                              {"VALUE_OPTIONS", valueOptionsPattern(options, "|")},
                                                              {"OPTION_VALUES", values},
                                                              {"OPTIONS", allSpellings(options)}});
}

std::string zsh(std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  std::string values;
  for (const OptionDoc& o : options) {
    if (o.valueKind == ValueKind::Host || o.valueKind == ValueKind::File) {
      // compset -P '*=' takes everything up to the "=" out of the word to be matched, so that
      // _hosts and _files see the value alone. For the word lists below the prefix is put before
      // each candidate instead.
      values += "      (" + spellings(o) + ") [[ -n $prefix ]] && compset -P '*='; " +
                (o.valueKind == ValueKind::Host ? "_hosts" : "_files") + " ;;\n";
    } else if (takesWordList(o.valueKind)) {
      values += "      (" + spellings(o) + ") _zelcall_words " + longForm(o) + "; compadd -- ${reply/#/$prefix} ;;\n";
    }
  }
  return cli::filledTemplate(embedded::kZelcallZshTemplate, {{"VERSION", std::string(kVersion)},
                                                             {"WORD_LISTS", wordCases(table, "(", "reply")},
                                                             {"VALUE_OPTIONS", valueOptionsPattern(options, "|")},
                                                             {"OPTION_VALUES", values},
                                                             {"OPTIONS", allSpellings(options)}});
}

std::string fish(std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  std::string cases;
  for (const WordList& w : table)
    cases += "        case " + cli::fishQuoted(w.context) + "\n            printf '%s\\n' " + joined(w.words) + '\n';
  std::string entries;
  for (const OptionDoc& o : options) {
    // fish gets one complete command per option instead of a case in a function, so this template
    // takes OPTION_ENTRIES where the other two take OPTION_VALUES and OPTIONS.
    entries += "complete -c zelcall";
    if (o.shortName != 0) entries += std::string(" -s ") + o.shortName;
    entries += " -l " + std::string(o.longName);
    // -r asks for a value and -F allows file names; -x asks for a value and keeps file names out.
    // A free-text option thus gets -x without -a and offers nothing.
    if (o.valueKind == ValueKind::File)
      entries += " -r -F";
    else if (!o.valueName.empty())
      entries += " -x";
    if (o.valueKind == ValueKind::Host)
      entries += " -a '(__fish_print_hostnames)'";
    else if (takesWordList(o.valueKind))
      entries += " -a '(__zelcall_words " + longForm(o) + ")'";
    entries += " -d " + cli::fishQuoted(shortHelp(o.help)) + '\n';
  }
  return cli::filledTemplate(embedded::kZelcallFishTemplate, {{"VERSION", std::string(kVersion)},
                                                              {"WORD_LISTS", cases},
                                                              {"VALUE_OPTIONS", valueOptionsPattern(options, " ")},
                                                              {"OPTION_ENTRIES", entries}});
}

}  // namespace

// Matches exact lower-case names; they are the words completionWords offers for an option of kind
// Shell, so a new shell belongs in both places.
std::optional<Shell> shellNamed(std::string_view name) {
  if (name == "bash") return Shell::Bash;
  if (name == "zsh") return Shell::Zsh;
  if (name == "fish") return Shell::Fish;
  return std::nullopt;
}

// The contexts grow with the words typed: "" lists the services, "Service" its operations,
// "Service Operation" the parameters, and "Service Operation Param" the values of an enumeration
// or boolean. An option's list stands under its long form, such as "--list".
std::vector<WordList> completionWords(std::span<const OptionDoc> options) {
  std::vector<WordList> table;
  WordList services{"", {}};
  WordList described{"", {}};
  for (const ServiceInfo* s : allServices()) {
    services.words.emplace_back(s->name);
    described.words.emplace_back(s->name);
  }
  // Copied, not moved, because the options at the end need the service names again.
  table.push_back(services);
  for (const ServiceInfo* s : allServices()) {
    WordList ops{std::string(s->name), {}};
    for (const OperationInfo& op : s->operations) {
      ops.words.emplace_back(op.name);
      described.words.push_back(std::string(s->name) + "." + std::string(op.name));
      WordList params{std::string(s->name) + " " + std::string(op.name), {}};
      for (const ParamInfo& p : op.params) {
        // The "=" is part of the candidate, so the value can follow at once; the context of the
        // values below uses the name without it.
        params.words.push_back(std::string(p.name) + "=");
        const TypeInfo& type = p.type();
        WordList values{params.context + " " + std::string(p.name), {}};
        if (type.kind == Kind::Enum)
          for (const std::string_view e : type.enumInfo->names) values.words.emplace_back(e);
        else if (type.kind == Kind::Bool)
          values.words = {"true", "false"};
        // Other types have no fixed values and add no list, so the table holds no empty case for
        // them.
        if (!values.words.empty()) table.push_back(std::move(values));
      }
      // Moved only after the loop, because each parameter's value context is built from
      // params.context.
      if (!params.words.empty()) table.push_back(std::move(params));
    }
    table.push_back(std::move(ops));
  }
  // Added last, so the described names run: each service followed by its operations as
  // "Service.Operation", then the types by their XML names.
  for (const TypeInfo* t : describedTypes()) described.words.emplace_back(t->xmlName);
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
  // Both the lists and the option cases come from the same options, which keeps their contexts in
  // step.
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
