// The help, man page and completion writers of cli/, on a small table in both syntaxes.
#include "cli/Completion.h"
#include "cli/ToolDoc.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using zel::cli::OptionDoc;
using zel::cli::Shell;
using zel::cli::Syntax;
using zel::cli::ValueKind;

// Between them the rows cover a short letter or none, one value word, two or none, and an option
// with a form of its own. The semicolon and full stop in the texts matter: some completion outputs
// below stop at them, so rewording a text changes several expectations.
const OptionDoc kTable[] = {
    {"host", 'H', "HOST", ValueKind::Host, "the host (default x); more", {}},
    {"list", 0, "", ValueKind::None, "print the list. Then stop", zel::cli::ownForm("[S]")},
    {"set", 's', "NAME VALUE", ValueKind::Text, "set it", {}},
};
// The other syntax in these tests is a plain {}, which spells --host where this one spells -host.
const Syntax kOneDash{.anyCase = true, .singleDashLong = true, .wordsStay = true};

// Width 0 leaves each text on one line. At 40 the longest term, "-s, --set NAME VALUE", has 20
// characters; with two spaces before and two after, the text column starts at 24 and leaves 16.
// "the host (default" needs 17, so it breaks after "host".
TEST(Writers, HelpOptions) {
  struct Case {
    Syntax syntax;
    std::size_t width;
    std::string text;
  };
  // The texts in one column, two spaces after the longest term.
  const Case cases[] = {
      {{},
       0,
       "  -H, --host HOST       the host (default x); more\n"
       "      --list            print the list. Then stop\n"
       "  -s, --set NAME VALUE  set it\n"},
      {kOneDash, 0,
       "  -host, -H HOST       the host (default x); more\n"
       "  -list                print the list. Then stop\n"
       "  -set, -s NAME VALUE  set it\n"},
      // Filled: the text goes on under its column.
      {{},
       40,
       "  -H, --host HOST       the host\n                        (default x);\n                        more\n"
       "      --list            print the list.\n                        Then stop\n"
       "  -s, --set NAME VALUE  set it\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    zel::cli::writeHelpOptions(out, kTable, c.syntax, c.width);
    EXPECT_EQ(out.str(), c.text);
  }
}

// The default syntax switches fonts inline with \fB, \fI and \fR. The one-dash syntax uses .BR,
// which sets its arguments in bold and roman by turns, so the separator has to be a quoted
// argument of its own.
TEST(Writers, ManOptions) {
  struct Case {
    Syntax syntax;
    std::string text;
  };
  const Case cases[] = {
      {{},
       ".TP\n\\fB\\-H\\fR, \\fB\\-\\-host\\fR \\fIHOST\\fR\nthe host (default x); more\n"
       ".TP\n\\fB\\-\\-list\\fR\nprint the list. Then stop\n"
       ".TP\n\\fB\\-s\\fR, \\fB\\-\\-set\\fR \\fINAME VALUE\\fR\nset it\n"},
      {kOneDash,
       ".TP\n.BR \\-host \", \" \\-H \" \\fIHOST\\fR\"\nthe host (default x); more\n"
       ".TP\n.BR \\-list \", \" \\\nprint the list. Then stop\n"
       ".TP\n.BR \\-set \", \" \\-s \" \\fINAME VALUE\\fR\"\nset it\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    zel::cli::writeManOptions(out, kTable, c.syntax);
    EXPECT_EQ(out.str(), c.text);
  }
}

// An option with its own form leaves the shared line and gets a line to itself; the others stand
// in brackets under their short letter, with the operand last.
TEST(Writers, Synopsis) {
  EXPECT_EQ(zel::cli::synopsisForms(kTable, "FILE"),
            (std::vector<std::string>{"[-H HOST] [-s NAME VALUE] FILE", "--list [S]"}));
}

// In the walks, i is the option's index and at the index of the word being completed. "NAME VALUE"
// counts as two words, so -set claims at up to i + 2 and moves i on by 3; -list takes no value and
// gets no case.
TEST(Writers, CompletionParts) {
  struct Case {
    std::string what;
    std::string text;
    std::string expected;
  };
  // The last two arguments of spellingList add the short letters and keep just the options that
  // take a value. The spans cut the table to one row, host or list, to keep those expectations
  // short.
  const Case cases[] = {
      {"every spelling", zel::cli::spellingList(kTable, {}, " ", true, false), "--host -H --list --set -s"},
      {"value takers", zel::cli::spellingList(kTable, {}, "|", true, true), "--host|-H|--set|-s"},
      {"long, one dash", zel::cli::spellingList(kTable, kOneDash, " ", false, false), "-host -list -set"},
      {"bash walk", zel::cli::wordWalkCases(kTable, kOneDash, Shell::Bash),
       "      -host|-H) ((at > i && at <= i + 1)) && kind=host; ((i += 2)) ;;\n"
       "      -set|-s) ((at > i && at <= i + 2)) && kind=value; ((i += 3)) ;;\n"},
      {"zsh walk", zel::cli::wordWalkCases(std::span(kTable, 1), kOneDash, Shell::Zsh),
       "      (-host|-H) ((at > i && at <= i + 1)) && kind=host; ((i += 2)) ;;\n"},
      {"fish walk", zel::cli::wordWalkCases(std::span(kTable, 1), kOneDash, Shell::Fish),
       "            case -host -H\n                test $at -gt $i -a $at -le (math $i + 1); and set kind host\n"
       "                set i (math $i + 2)\n"},
      {"fish offers", zel::cli::fishOptionOffers(std::span(kTable + 1, 1), kOneDash),
       "    printf '%s\\t%s\\n' -list 'print the list'\n"},
      {"bash values", zel::cli::valueCases(kTable, {}, Shell::Bash, "_p"),
       "      --host|-H) found=($(compgen -A hostname -- \"$value\")); _p_offer \"$cur\" \"$rl\" "
       "\"${found[@]/#/$prefix}\" ;;\n"},
      {"zsh values", zel::cli::valueCases(kTable, {}, Shell::Zsh, "_p"),
       "      (--host|-H) [[ -n $prefix ]] && compset -P '*='; _hosts ;;\n"},
      {"fish lines", zel::cli::fishCompleteLines("p", kTable, {}, "__p_words"),
       "complete -c p -s H -l host -x -a '(__fish_print_hostnames)' -d 'the host'\n"
       "complete -c p -l list -d 'print the list. Then stop'\n"
       "complete -c p -s s -l set -x -d 'set it'\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

// The match is exact: another letter case is as unknown as another shell, and both give nullopt.
TEST(Writers, ShellNames) {
  EXPECT_EQ(zel::cli::shellNamed("bash"), Shell::Bash);
  EXPECT_EQ(zel::cli::shellNamed("zsh"), Shell::Zsh);
  EXPECT_EQ(zel::cli::shellNamed("fish"), Shell::Fish);
  EXPECT_EQ(zel::cli::shellNamed("tcsh"), std::nullopt);
  EXPECT_EQ(zel::cli::shellNamed("Bash"), std::nullopt);
}

}  // namespace
