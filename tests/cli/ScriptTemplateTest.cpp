// Filling a script template: a hole on a comment line of its own gives way to whole lines, any
// other hole to its text, and a template that lacks a hole or repeats it is refused.
#include "cli/ScriptTemplate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using zel::cli::filledTemplate;
using zel::cli::TemplatePart;

struct FillCase {
  const char* what;
  std::string text;
  std::vector<TemplatePart> parts;
  std::string filled;
};

TEST(ScriptTemplate, FillsTheHoles) {
  const FillCase cases[] = {
      {"a word", "for o in @OPTIONS@; do\n", {{"OPTIONS", "--host -H"}}, "for o in --host -H; do\n"},
      {"a comment line gives way to lines",
       "case $1 in\n    # @CASES@\n    *) ;;\n",
       {{"CASES", "    a) ;;\n    b) ;;\n"}},
       "case $1 in\n    a) ;;\n    b) ;;\n    *) ;;\n"},
      {"a comment line gives way to nothing", "f\n  # @CASES@\ng\n", {{"CASES", ""}}, "f\ng\n"},
      {"the first line", "# @HEAD@\nrest\n", {{"HEAD", "#compdef x\n"}}, "#compdef x\nrest\n"},
      {"a comment with more than the hole keeps its line",
       "# version @VERSION@.\n",
       {{"VERSION", "1.0.0"}},
       "# version 1.0.0.\n"},
      {"a hole not followed by a line end is a word", "x # @LAST@", {{"LAST", "y"}}, "x # y"},
      {"an @ that is no hole stays", "\"${a[@]/#/$p}\" @X@ =@\n", {{"X", "x"}}, "\"${a[@]/#/$p}\" x =@\n"},
      {"a part is not read for holes", "@A@ @B@\n", {{"A", "@B@"}, {"B", "b"}}, "@B@ b\n"},
      {"parts in any order", "@A@-@B@\n", {{"B", "b"}, {"A", "a"}}, "a-b\n"},
  };
  for (const FillCase& c : cases) EXPECT_EQ(filledTemplate(c.text, c.parts), c.filled) << c.what;
}

TEST(ScriptTemplate, RefusesAMissingOrRepeatedHole) {
  const FillCase cases[] = {
      {"missing", "no holes\n", {{"X", "x"}}, ""},
      {"repeated", "@X@ @X@\n", {{"X", "x"}}, ""},
      {"misspelt", "@x@\n", {{"X", "x"}}, ""},
  };
  for (const FillCase& c : cases) EXPECT_THROW(filledTemplate(c.text, c.parts), std::logic_error) << c.what;
}

}  // namespace
