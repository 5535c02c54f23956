// The completion scripts of zelcall (as "zelcall --completion SHELL" prints them) and of
// ZELCommand (as the build writes them) in the real shells, driven without a terminal: bash
// through the function "complete -p" names, zsh with stand-ins for its completion builtins,
// fish through "complete -C".
#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

enum class Shell { Bash, Zsh, Fish };

// One string serves three uses: the argument of --completion, the program that env starts, and the
// suffix of the test's name.
const char* shellName(Shell s) { return s == Shell::Bash ? "bash" : s == Shell::Zsh ? "zsh" : "fish"; }

// Splits at whitespace, without regard to shell quoting. The last element is the word being
// completed, so a line that ends in a space gets an empty one: "zelcall ge" gives two words,
// "zelcall " gives "zelcall" and "".
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  if (line.empty() || line.back() == ' ') out.emplace_back();
  return out;
}

// Quotes text as one shell word. An apostrophe closes the quotes, follows escaped, and opens them
// again: it's becomes 'it'\''s'.
std::string single(const std::string& text) {
  std::string s = "'";
  for (const char c : text) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

// Cuts each line at its first tab, after which fish prints a candidate's description, and sorts,
// so that the order of candidates doesn't matter.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.find('\t')));
  std::sort(out.begin(), out.end());
  return out;
}

// Bash splits the line at the characters of COMP_WORDBREAKS, "=" and ":" among them, which
// become words of their own.
std::string bashWords(const std::string& line, int& cword) {
  // For "zelcall --completion=z" the list becomes 'zelcall' '--completion' '=' 'z' and cword 3.
  std::string list;
  int n = 0;
  const auto add = [&](const std::string& w) {
    list += single(w) + " ";
    ++n;
  };
  for (const std::string& w : words(line)) {
    // The empty word after a trailing space must be kept, or cword would point at the word before
    // it.
    if (w.empty()) add(w);
    std::string piece;
    for (const char c : w) {
      if (c != '=' && c != ':') {
        piece += c;
        continue;
      }
      if (!piece.empty()) add(piece);
      piece.clear();
      add(std::string(1, c));
    }
    if (!piece.empty()) add(piece);
  }
  // COMP_CWORD counts from 0, and the word being completed is the last one.
  cword = n - 1;
  return list;
}

// Builds the text for the shell's -c: load the completion file, set up the state of a user who has
// typed line, and print one candidate per line. Exit code 10 means that the file didn't load, 11
// that bash has no completion registered for the command.
std::string script(Shell shell, const std::string& command, const std::string& file, const std::string& line) {
  switch (shell) {
    case Shell::Bash: {
      int cword = 0;
      const std::string list = bashWords(line, cword);
      // The function's name is cut out of what "complete -p" prints: "complete -F f zelcall" loses
      // everything through "-F ", then everything from the next space, which leaves "f". It is
      // called as bash would, with the command, the current word and the previous one.
      return "source " + single(file) + " || exit 10\n" + "registration=$(complete -p " + command + ") || exit 11\n" +
             "fn=${registration#*-F }; fn=${fn%% *}\n" + "COMP_WORDS=(" + list +
             ")\nCOMP_CWORD=" + std::to_string(cword) + "\nCOMP_LINE=" + single(line) + "\nCOMP_POINT=${#COMP_LINE}\n" +
             "\"$fn\" " + command + " \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n" +
             "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    }
    // Zsh's function is called directly by the name _command. Its status is ignored, because a
    // completion without matches may well return non-zero.
    case Shell::Zsh: {
      std::string list;
      // Zsh arrays count from 1, so CURRENT is the number of words itself: 2 for "zelcall ge".
      const auto w = words(line);
      for (const std::string& x : w) list += single(x) + " ";
      // Stand-ins for what compinit provides; compadd filters by the word as the real one does.
      return "compdef() { : }\ncompset() { return 1 }\n_hosts() { print -r -- HOSTS }\n_files() { print -r -- FILES }\n"
             "compadd() {\n  local filter=1 c\n  while (( $# )); do\n    case $1 in\n      (--) shift; break ;;\n"
             "      (-U) filter=0 ;;\n      (-[SPpsiIJVXxoFWEMr]) shift ;;\n    esac\n    shift\n  done\n"
             "  for c in \"$@\"; do\n    if (( !filter )) || [[ $c == ${words[CURRENT]}* ]]; then print -r -- \"$c\"; "
             "fi\n"
             "  done\n}\n"
             "source " +
             single(file) + " || exit 10\n" + "words=(" + list + ")\nCURRENT=" + std::to_string(w.size()) + "\n_" +
             command + " || true\n";
    }
    // Fish splits the line itself, so it gets the whole line as one quoted argument.
    case Shell::Fish:
      return "source " + single(file) + "; or exit 10\ncomplete -C " + single(line) + "\n";
  }
  return "";
}

struct Case {
  const char* what;
  const char* command;
  std::string line;
  std::vector<std::string> expected;  // whole words; bash gets the part after the last "="
};

// Each expected list is the complete set of candidates, not a sample: a new service starting with
// "IZELScript", say, has to be added here. An empty list demands that nothing is offered.
const Case kCases[] = {
    {"a verb", "zelcall", "zelcall ge", {"get"}},
    {"a verb's option", "zelcall", "zelcall run Hello --no-w", {"--no-wait"}},
    {"watch's options", "zelcall", "zelcall watch Kitchen --in", {"--initial", "--instance", "--interval"}},
    {"a service", "zelcall", "zelcall IZELVar", {"IZELVariableManager"}},
    {"services", "zelcall", "zelcall IZELScript", {"IZELScriptEngine", "IZELScriptManager"}},
    {"an operation", "zelcall", "zelcall IZELVariableManager GetVariableL", {"GetVariableList"}},
    {"a parameter", "zelcall", "zelcall IZELVariableManager GetVariable Var", {"VariableID="}},
    {"the parameters not yet typed",
     "zelcall",
     "zelcall IZELVariableManager GetVariableIDByName ",
     {"Name_=", "ParentID="}},
    {"an enumerator", "zelcall", "zelcall IZELVariableManager CreateVariable VarType=vtI", {"VarType=vtInteger"}},
    {"a boolean", "zelcall", "zelcall IZELScriptEngine ExecuteScript ScriptID=1 DoWait=t", {"DoWait=true"}},
    {"an option", "zelcall", "zelcall --desc", {"--describe"}},
    {"an option after the operands", "zelcall", "zelcall IZELSimpleKernel --allow", {"--allow-missing"}},
    {"an option's value", "zelcall", "zelcall --describe TZELVarPro", {"TZELVarProfile"}},
    {"an option's value after =", "zelcall", "zelcall --completion=z", {"--completion=zsh"}},
    {"past options and their values",
     "zelcall",
     "zelcall -P 3773 --timeout 5 IZELSimpleKernel GetKernelVer",
     {"GetKernelVersion"}},
    {"after --", "zelcall", "zelcall -- IZELSimpleK", {"IZELSimpleKernel"}},
    {"ZELCommand: an option in any case", "ZELCommand", "ZELCommand -deb", {"-DEBUG"}},
    {"ZELCommand: past -SET's two words", "ZELCommand", "ZELCommand -q -S Kitchen 1 -R", {"-RUN"}},
    {"ZELCommand: a script word is no option", "ZELCommand", "ZELCommand -R -", {}},
};

class Completion : public ::testing::TestWithParam<Shell> {
 protected:
  // Returns the path of the command's script for the current shell. ZELCommand's already lies in
  // the build's directory; zelcall's is printed by the program and written to the temporary
  // directory first.
  std::string scriptFile(const std::string& command) {
    const Shell shell = GetParam();
    if (command == "ZELCommand") {
      const std::string dir = ZELCOMMAND_COMPLETIONS;
      return dir + (shell == Shell::Bash  ? "/bash/ZELCommand"
                    : shell == Shell::Zsh ? "/zsh/_ZELCommand"
                                          : "/fish/ZELCommand.fish");
    }
    const zeltest::RunResult r = zeltest::run({ZELCALL, "--completion", shellName(shell)});
    // EXPECT and not ASSERT, which can't be used in a function that returns a value.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return dir_.write(std::string("zelcall.") + shellName(shell), r.out).string();
  }

  zeltest::TempDir dir_;
};

TEST_P(Completion, LoadsAndCompletesEachKindOfWord) {
  const Shell shell = GetParam();
  // Made once before the loop, so zelcall prints its script once per shell and not once per case.
  const std::string files[] = {scriptFile("zelcall"), scriptFile("ZELCommand")};
  for (const Case& c : kCases) {
    const std::string& file = std::string(c.command) == "zelcall" ? files[0] : files[1];
    std::vector<std::string> argv{"/usr/bin/env", shellName(shell)};
    // Fish reads the user's configuration even with -c, and that could add completions or output.
    if (shell == Shell::Fish) argv.push_back("--no-config");
    argv.insert(argv.end(), {"-c", script(shell, c.command, file, c.line)});
    const zeltest::RunResult r = zeltest::run(argv);
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    // A script that complains but still exits with 0 fails here.
    EXPECT_EQ(r.err, "") << c.what;
    std::vector<std::string> expected = c.expected;
    // Bash completes only the word after "=", so "VarType=vtInteger" is expected as "vtInteger".
    // "VariableID=" has nothing after the sign and stays whole.
    if (shell == Shell::Bash)
      for (std::string& e : expected)
        if (const std::size_t eq = e.rfind('='); eq != std::string::npos && eq + 1 < e.size()) e = e.substr(eq + 1);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got = lines(r.out);
    // With no candidates, bash's printf still prints one empty line, which would otherwise count
    // as a candidate.
    got.erase(std::remove(got.begin(), got.end(), ""), got.end());
    EXPECT_EQ(got, expected) << c.what << " (" << c.line << ")";
  }
}

// Runs the test once per shell, named after it, so a failure shows which shell it belongs to.
INSTANTIATE_TEST_SUITE_P(Shells, Completion, ::testing::Values(Shell::Bash, Shell::Zsh, Shell::Fish),
                         [](const auto& p) { return std::string(shellName(p.param)); });

}  // namespace
