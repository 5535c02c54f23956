// Filling help text to its width, at the edges: a word that ends on the last column stays on
// its line, one column more goes to the next; a term up to the longest that keeps its text
// beside it, one letter more stands on a line of its own.
#include "cli/DocText.h"
#include "cli/ToolDoc.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(DocText, FillsToTheLastColumn) {
  std::string hundredColumns;
  for (const char letter : std::string_view("abcdefghi")) hundredColumns += std::string(9, letter) + ' ';
  hundredColumns += std::string(10, 'j');
  struct Case {
    const char* name;
    std::string text;
    std::size_t column, indent, width;
    std::string filled;
  };
  const Case cases[] = {
      {"the second word ends on the last column", "abcd efghi", 0, 0, 10, "abcd efghi\n"},
      {"the second word one column past it", "abcd efghij", 0, 0, 10, "abcd\nefghij\n"},
      {"a single word as wide as the line", "abcdefghij", 0, 0, 10, "abcdefghij\n"},
      {"a word wider than the line stands alone, whole", "ab cdefghijklm no", 0, 0, 10, "ab\ncdefghijklm\nno\n"},
      {"after a term: the last column", "ab cde", 4, 4, 10, "ab cde\n"},
      {"after a term: one column past it", "ab cdef", 4, 4, 10, "ab\n    cdef\n"},
      {"an indented line: the last column", "abcdefghij kl mnop", 0, 3, 10, "abcdefghij\n   kl mnop\n"},
      {"an indented line: one column past it", "abcdefghij kl mnopq", 0, 3, 10, "abcdefghij\n   kl\n   mnopq\n"},
      {"line ends and runs of spaces are one space", "ab\ncd   ef\n\ngh", 0, 0, 80, "ab cd ef gh\n"},
      {"width 0 keeps the text as written", "ab\ncd   ef", 0, 0, 0, "ab\ncd   ef\n"},
      // Nine words of nine letters and one of ten: 100 columns; the next word goes on.
      {"the help's own width, 100 columns", hundredColumns + " kkkkkkkkk", 0, 0, 100, hundredColumns + "\nkkkkkkkkk\n"},
      {"the help's own width, 101 columns", hundredColumns + "j kkkkkkkkk", 0, 0, 100,
       hundredColumns.substr(0, 89) + "\n" + hundredColumns.substr(90) + "j kkkkkkkkk\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    zel::cli::fill(out, c.text, c.column, c.indent, c.width);
    EXPECT_EQ(out.str(), c.filled);
    if (c.width == 0) continue;
    // No filled line is wider than the width unless it is one word.
    std::istringstream lines(out.str());
    std::size_t first = c.column;
    for (std::string line; std::getline(lines, line); first = 0) {
      if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos) {
        EXPECT_LE(first + line.size(), c.width) << line;
      }
    }
  }
}

TEST(DocText, LongestTermBesideItsText) {
  const std::string atEdge(28, 't');    // the longest term that keeps its text beside it
  const std::string pastEdge(29, 'u');  // stands on a line of its own
  struct Case {
    const char* name;
    std::vector<zel::cli::DocItem> items;
    std::string shown;
  };
  const Case cases[] = {
      {"a term at the edge sets the column",
       {{"a", "first"}, {atEdge, "second"}},
       "  a" + std::string(29, ' ') + "first\n  " + atEdge + "  second\n"},
      {"a term past the edge has a line of its own, and the column ignores it",
       {{"a", "first"}, {pastEdge, "second"}},
       "  a  first\n  " + pastEdge + "\n     second\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    zel::cli::helpItems(out, c.items, 100);
    EXPECT_EQ(out.str(), c.shown);
  }
}

}  // namespace
