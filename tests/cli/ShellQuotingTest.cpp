// The quoting of a word for bash and zsh, and for fish, whose rules inside single quotes differ
// (a backslash escapes there).
#include "cli/ShellQuoting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct QuotingCase {
  std::string text;
  std::string single;
  std::string fish;
};

TEST(ShellQuoting, QuotesEachShellsWay) {
  const QuotingCase cases[] = {
      {"", "''", "''"},
      {"Show the usage", "'Show the usage'", "'Show the usage'"},
      {"it's", "'it'\\''s'", "'it\\'s'"},
      {"C:\\dir", "'C:\\dir'", "'C:\\\\dir'"},
      {"'\\'", "''\\''\\'\\'''", "'\\'\\\\\\''"},
      {"$HOME `x` (a)", "'$HOME `x` (a)'", "'$HOME `x` (a)'"},
  };
  for (const QuotingCase& c : cases) {
    EXPECT_EQ(zel::cli::singleQuoted(c.text), c.single) << c.text;
    EXPECT_EQ(zel::cli::fishQuoted(c.text), c.fish) << c.text;
  }
}

}  // namespace
