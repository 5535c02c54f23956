#include "ZelcallCompletion.h"

#include "Describe.h"

#include "api/Registry.h"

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

bool takesWordList(ValueKind kind) {
  return kind == ValueKind::Service || kind == ValueKind::Described || kind == ValueKind::Shell;
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) {
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

// Single quotes for the three shells' scripts; the words themselves are plain identifiers.
std::string quoted(std::string_view text) {
  std::string s = "'";
  for (const char c : text) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

std::string fishQuoted(std::string_view text) {
  std::string s = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') s += '\\';
    s += c;
  }
  return s + "'";
}

// The help text up to its first parenthesis or semicolon: enough for a completion menu.
std::string_view shortHelp(std::string_view help) {
  const std::size_t end = help.find_first_of("(;");
  help = help.substr(0, end);
  while (!help.empty() && help.back() == ' ') help.remove_suffix(1);
  return help;
}

const char* header(Shell shell) {
  switch (shell) {
    case Shell::Bash:
      return "bash";
    case Shell::Zsh:
      return "zsh";
    case Shell::Fish:
      return "fish";
  }
  return "";
}

void writeBash(std::ostream& out, std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  out << "_zelcall_words() {\n  case \"$1\" in\n";
  for (const WordList& w : table)
    out << "    " << quoted(w.context) << ") _zelcall_reply=(" << joined(w.words) << ") ;;\n";
  out << "    *) _zelcall_reply=() ;;\n  esac\n}\n\n";
  out << R"(# Offers the candidates that begin with the word being completed ($1). Bash replaces only the
# part after the last "=" or ":" ($2, split off by COMP_WORDBREAKS), so that much is offered.
_zelcall_offer() {
  local cur=$1 strip=${1%"$2"} c
  shift 2
  for c in "$@"; do
    [[ $c == "$cur"* ]] && COMPREPLY+=("${c#"$strip"}")
  done
}

_zelcall() {
  COMPREPLY=()
  local -a words=() operands=() found=()
  local i word cword=0 expect="" ddash=0 option="" prefix="" value=""
  # The words as the user sees them: bash splits "Name=value" and "a:b" into three words.
  for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
    word=${COMP_WORDS[i]}
    if ((i > 1 && ${#words[@]} > 1)) && [[ $word == [=:] || ${COMP_WORDS[i-1]} == [=:] ]]; then
      words[${#words[@]}-1]+=$word
    else
      words+=("$word")
    fi
    ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
  done
  local cur=${words[cword]} rl=${COMP_WORDS[COMP_CWORD]}
  [[ $rl == [=:] ]] && rl=""
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if [[ -n $expect ]]; then expect=""; continue; fi
    if ((!ddash)); then
      case $word in
        --) ddash=1; continue ;;
        )"
      << valueOptionsPattern(options, "|") << R"() expect=$word; continue ;;
        -?*) continue ;;
      esac
    fi
    operands+=("$word")
  done
  if [[ -n $expect ]]; then
    option=$expect value=$cur
  elif ((!ddash)) && [[ $cur == --*=* ]]; then
    option=${cur%%=*} prefix=${cur%%=*}= value=${cur#*=}
  fi
  if [[ -n $option ]]; then
    case $option in
)";
  for (const OptionDoc& o : options) {
    if (o.valueKind == ValueKind::Host || o.valueKind == ValueKind::File) {
      out << "      " << spellings(o) << ") found=($(compgen "
          << (o.valueKind == ValueKind::Host ? "-A hostname" : "-f")
          << " -- \"$value\")); _zelcall_offer \"$cur\" \"$rl\" \"${found[@]/#/$prefix}\" ;;\n";
    } else if (takesWordList(o.valueKind)) {
      out << "      " << spellings(o) << ") _zelcall_words " << longForm(o)
          << "; _zelcall_offer \"$cur\" \"$rl\" \"${_zelcall_reply[@]/#/$prefix}\" ;;\n";
    }
  }
  out << R"(    esac
    return 0
  fi
  if ((!ddash)) && [[ $cur == -* ]]; then
    _zelcall_offer "$cur" "$rl" )"
      << allSpellings(options) << R"(
    return 0
  fi
  case ${#operands[@]} in
    0) _zelcall_words ""; _zelcall_offer "$cur" "$rl" "${_zelcall_reply[@]}" ;;
    1) _zelcall_words "${operands[0]}"; _zelcall_offer "$cur" "$rl" "${_zelcall_reply[@]}" ;;
    *)
      if [[ $cur == *=* ]]; then
        local name=${cur%%=*}
        value=${cur#*=}
        if [[ $value == @* ]]; then
          found=($(compgen -f -- "${value#@}"))
          _zelcall_offer "$cur" "$rl" "${found[@]/#/$name=@}"
        else
          _zelcall_words "${operands[0]} ${operands[1]} $name"
          _zelcall_offer "$cur" "$rl" "${_zelcall_reply[@]/#/$name=}"
        fi
      else
        _zelcall_words "${operands[0]} ${operands[1]}"
        _zelcall_offer "$cur" "$rl" "${_zelcall_reply[@]}"
      fi ;;
  esac
  # A parameter name ends in "=": its value follows without a space.
  if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *= ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}

complete -F _zelcall zelcall
)";
}

void writeZsh(std::ostream& out, std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  out << "_zelcall_words() {\n  case $1 in\n";
  for (const WordList& w : table) out << "    (" << quoted(w.context) << ") reply=(" << joined(w.words) << ") ;;\n";
  out << "    (*) reply=() ;;\n  esac\n}\n\n";
  out << R"(_zelcall() {
  local -a operands reply
  local i word expect= ddash=0 cur=${words[CURRENT]} option= prefix= name value
  for ((i = 2; i < CURRENT; i++)); do
    word=${words[i]}
    if [[ -n $expect ]]; then expect=; continue; fi
    if ((!ddash)); then
      case $word in
        (--) ddash=1; continue ;;
        ()"
      << valueOptionsPattern(options, "|") << R"() expect=$word; continue ;;
        (-?*) continue ;;
      esac
    fi
    operands+=("$word")
  done
  if [[ -n $expect ]]; then
    option=$expect
  elif ((!ddash)) && [[ $cur == --*=* ]]; then
    option=${cur%%=*} prefix=${cur%%=*}=
  fi
  if [[ -n $option ]]; then
    case $option in
)";
  for (const OptionDoc& o : options) {
    if (o.valueKind == ValueKind::Host || o.valueKind == ValueKind::File) {
      out << "      (" << spellings(o) << ") [[ -n $prefix ]] && compset -P '*='; "
          << (o.valueKind == ValueKind::Host ? "_hosts" : "_files") << " ;;\n";
    } else if (takesWordList(o.valueKind)) {
      out << "      (" << spellings(o) << ") _zelcall_words " << longForm(o) << "; compadd -- ${reply/#/$prefix} ;;\n";
    }
  }
  out << R"(    esac
    return 0
  fi
  if ((!ddash)) && [[ $cur == -* ]]; then
    compadd -- )"
      << allSpellings(options) << R"(
    return 0
  fi
  case ${#operands} in
    (0) _zelcall_words ''; compadd -- $reply ;;
    (1) _zelcall_words "$operands[1]"; compadd -- $reply ;;
    (*)
      if [[ $cur == *=* ]]; then
        name=${cur%%=*} value=${cur#*=}
        if [[ $value == @* ]]; then
          compset -P '*=@'; _files
        else
          _zelcall_words "$operands[1] $operands[2] $name"; compadd -- ${reply/#/$name=}
        fi
      else
        # A parameter name ends in "=": its value follows without a space.
        _zelcall_words "$operands[1] $operands[2]"; compadd -S '' -- $reply
      fi ;;
  esac
}

if [[ $funcstack[1] == _zelcall ]]; then
  _zelcall "$@"
else
  compdef _zelcall zelcall
fi
)";
}

void writeFish(std::ostream& out, std::span<const OptionDoc> options, const std::vector<WordList>& table) {
  out << "function __zelcall_words\n    switch $argv[1]\n";
  for (const WordList& w : table)
    out << "        case " << fishQuoted(w.context) << "\n            printf '%s\\n' " << joined(w.words) << '\n';
  out << "    end\nend\n\n";
  std::string valueOptions = valueOptionsPattern(options, " ");
  out << R"(function __zelcall_complete
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -e tokens[1]
    set -l operands
    set -l expect
    set -l ddash 0
    for word in $tokens
        if test -n "$expect"
            set expect
            continue
        end
        if test $ddash = 0
            switch $word
                case '--'
                    set ddash 1
                    continue
                case )"
      << valueOptions << R"(
                    set expect $word
                    continue
                case '-?*'
                    continue
            end
        end
        set -a operands $word
    end
    # An option's value, and the options themselves, are completed by their own entries.
    test -n "$expect"; and return
    if test $ddash = 0; and string match -q -- '-*' $cur
        return
    end
    switch (count $operands)
        case 0
            __zelcall_words ''
        case 1
            __zelcall_words $operands[1]
        case '*'
            if string match -q -- '*=*' $cur
                set -l parts (string split -m 1 = -- $cur)
                if string match -q -- '@*' $parts[2]
                    for f in (__fish_complete_path (string sub -s 2 -- $parts[2]))
                        echo "$parts[1]=@$f"
                    end
                else
                    for v in (__zelcall_words "$operands[1] $operands[2] $parts[1]")
                        echo "$parts[1]=$v"
                    end
                end
            else
                __zelcall_words "$operands[1] $operands[2]"
            end
    end
end

complete -c zelcall -f -a '(__zelcall_complete)'
)";
  for (const OptionDoc& o : options) {
    out << "complete -c zelcall";
    if (o.shortName != 0) out << " -s " << o.shortName;
    out << " -l " << o.longName;
    if (o.valueKind == ValueKind::File)
      out << " -r -F";
    else if (!o.valueName.empty())
      out << " -x";
    if (o.valueKind == ValueKind::Host)
      out << " -a '(__fish_print_hostnames)'";
    else if (takesWordList(o.valueKind))
      out << " -a '(__zelcall_words " << longForm(o) << ")'";
    out << " -d " << fishQuoted(shortHelp(o.help)) << '\n';
  }
}

}  // namespace

std::optional<Shell> shellNamed(std::string_view name) {
  if (name == "bash") return Shell::Bash;
  if (name == "zsh") return Shell::Zsh;
  if (name == "fish") return Shell::Fish;
  return std::nullopt;
}

std::vector<WordList> completionWords(std::span<const OptionDoc> options) {
  std::vector<WordList> table;
  WordList services{"", {}};
  WordList described{"", {}};
  for (const ServiceInfo* s : allServices()) {
    services.words.emplace_back(s->name);
    described.words.emplace_back(s->name);
  }
  table.push_back(services);
  for (const ServiceInfo* s : allServices()) {
    WordList ops{std::string(s->name), {}};
    for (const OperationInfo& op : s->operations) {
      ops.words.emplace_back(op.name);
      described.words.push_back(std::string(s->name) + "." + std::string(op.name));
      WordList params{std::string(s->name) + " " + std::string(op.name), {}};
      for (const ParamInfo& p : op.params) {
        params.words.push_back(std::string(p.name) + "=");
        const TypeInfo& type = p.type();
        WordList values{params.context + " " + std::string(p.name), {}};
        if (type.kind == Kind::Enum)
          for (const std::string_view e : type.enumInfo->names) values.words.emplace_back(e);
        else if (type.kind == Kind::Bool)
          values.words = {"true", "false"};
        if (!values.words.empty()) table.push_back(std::move(values));
      }
      if (!params.words.empty()) table.push_back(std::move(params));
    }
    table.push_back(std::move(ops));
  }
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
  // compinit reads the first line of a zsh completion file for the command it completes.
  if (shell == Shell::Zsh) out << "#compdef zelcall\n";
  out << "# " << header(shell) << " completion for zelcall, generated by \"zelcall --completion " << header(shell)
      << "\" (ZELCommand " << kVersion << ").\n";
  const std::vector<WordList> table = completionWords(options);
  switch (shell) {
    case Shell::Bash:
      return writeBash(out, options, table);
    case Shell::Zsh:
      return writeZsh(out, options, table);
    case Shell::Fish:
      return writeFish(out, options, table);
  }
}

}  // namespace zel::zelcall
