// The parser of cli/: a table split by getopt_long's rules, and a table read in passes whose
// words stay the program's, in any letter case.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zel::cli::OptionDoc;
using zel::cli::Syntax;
using zel::cli::ValueKind;

const OptionDoc kTable[] = {
    {"host", 'H', "HOST", ValueKind::Host, "", {}},
    {"trace", 'v', "", ValueKind::None, "", {}},
    {"help", 'h', "", ValueKind::None, "", {}},
};

// The words as argv holds them.
std::vector<char*> argv(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  return out;
}

// "index=value" for each option in order, then "|" and the operands.
std::string split(std::vector<std::string> words, const Syntax& syntax = {}) {
  std::vector<char*> pointers = argv(words);
  const auto line = zel::cli::splitCommandLine(kTable, pointers, syntax);
  std::string s;
  for (const auto& o : line.options) s += std::to_string(o.index) + "=" + o.value + " ";
  s += "|";
  for (const auto& w : line.operands) s += " " + w;
  return s;
}

TEST(CommandLine, SplitsByTheTable) {
  struct Case {
    std::vector<std::string> words;
    std::string parsed;
  };
  const Case cases[] = {
      {{"-H", "h1", "a"}, "0=h1 | a"},
      {{"--host=h2", "-Hh3", "--host", "h4"}, "0=h2 0=h3 0=h4 |"},  // repeated: each in order
      {{"a", "-v", "b", "--trace"}, "1= 1= | a b"},
      {{"-", "--", "-v", "--host"}, "| - -v --host"},
      {{"--host", "--trace"}, "0=--trace |"},  // the next word is the value, whatever it is
      {{"set", "-7", "-v", "-1e3", "-.5", "-0"}, "1= | set -7 -1e3 -.5 -0"},  // negative numbers are operands
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.words), c.parsed) << c.parsed;
}

// A table with a short option spelled with a digit keeps every "-<digit>" word for options.
TEST(CommandLine, ADigitOptionTakesNumbersAsOptions) {
  const OptionDoc table[] = {{"one", '1', "", ValueKind::None, "", {}}};
  std::vector<std::string> words{"-1", "x"};
  std::vector<char*> pointers = argv(words);
  const auto line = zel::cli::splitCommandLine(table, pointers, {});
  ASSERT_EQ(line.options.size(), 1U);
  EXPECT_EQ(line.operands, std::vector<std::string>{"x"});
  std::vector<std::string> other{"-7"};
  std::vector<char*> otherPointers = argv(other);
  EXPECT_THROW((void)zel::cli::splitCommandLine(table, otherPointers, {}), zel::cli::CommandLineError);
}

TEST(CommandLine, RefusesWithAMessage) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hv"}, "unknown option '-hv'"},             // not bundled
      {{"--HOST", "x"}, "unknown option '--HOST'"},  // letter case counts by default
      {{"-H"}, "-H needs a value"},
      {{"a", "--host"}, "--host needs a value"},
      {{"--help=1"}, "--help takes no value"},
  };
  for (const Case& c : cases) {
    try {
      split(c.words);
      ADD_FAILURE() << c.message << ": no error";
    } catch (const zel::cli::CommandLineError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(CommandLine, SpellingsByTheSyntax) {
  const Syntax oneDashAnyCase{.anyCase = true, .singleDashLong = true, .wordsStay = true};
  struct Case {
    std::string word;
    Syntax syntax;
    bool matches;
  };
  const Case cases[] = {
      {"--host", {}, true},
      {"--Host", {}, false},
      {"-H", {}, true},
      {"-h", {}, false},
      {"-host", {}, false},
      {"-HOST", oneDashAnyCase, true},
      {"-host", oneDashAnyCase, true},
      {"-h", oneDashAnyCase, true},
      {"--host", oneDashAnyCase, false},
      {"-hos", oneDashAnyCase, false},
      {"-H=x", oneDashAnyCase, false},
      {"", oneDashAnyCase, false},
  };
  for (const Case& c : cases) EXPECT_EQ(zel::cli::isSpelled(c.word, kTable[0], c.syntax), c.matches) << c.word;
}

// A table read in passes: every pass walks all words; an option reads its own words by moving
// the position, and the next option of the table looks at the word under the moved position.
struct Run {
  std::vector<std::string> words;
  std::int32_t position = 1;
  std::string log{};
};

std::string_view wordAt(const Run& run, std::int32_t i) {
  return i >= 1 && static_cast<std::size_t>(i) <= run.words.size() ? std::string_view(run.words[i - 1]) : "";
}

const zel::cli::Option<Run> kPassTable[] = {
    {{"HOST", 'H', "HOST", ValueKind::Host, "", {}, 1},
     [](Run& r, std::string_view) {
       ++r.position;
       r.log += "host=" + std::string(wordAt(r, r.position)) + " ";
     }},
    {{"PORT", 'P', "PORT", ValueKind::Text, "", {}, 1},
     [](Run& r, std::string_view) {
       ++r.position;
       r.log += "port=" + std::string(wordAt(r, r.position)) + " ";
     }},
    {{"RUN", 'R', "SCRIPT", ValueKind::Text, "", {}, 2},
     [](Run& r, std::string_view) {
       ++r.position;
       r.log += "run=" + std::string(wordAt(r, r.position)) + " ";
     }},
};

std::string passes(std::vector<std::string> words) {
  const Syntax syntax{.anyCase = true, .singleDashLong = true, .wordsStay = true};
  Run run{std::move(words)};
  const auto count = static_cast<std::int32_t>(run.words.size());
  for (int pass = 1; pass <= 2; ++pass) {
    zel::cli::readPass(kPassTable, syntax, pass, run, run.position, count, &wordAt);
    run.log += "| ";
  }
  return run.log;
}

TEST(CommandLine, ReadsInPasses) {
  struct Case {
    std::vector<std::string> words;
    std::string log;
  };
  const Case cases[] = {
      {{"-r", "S", "-h", "x"}, "host=x | run=S | "},   // pass 1 before pass 2, whatever the order
      {{"bogus", "--x", "-P", "1"}, "port=1 | | "},    // other words are no mistake
      {{"-H", "-P", "5"}, "host=-P port=5 | | "},      // the next option looks at the moved position
      {{"-P", "-r", "x"}, "port=-r | run=x | "},       // pass 2 sees the words pass 1 took
      {{"-R", "a", "-run", "b"}, "| run=a run=b | "},  // repeated, in command-line order
      {{"-port"}, "port= | | "},                       // a missing word reads as empty
  };
  for (const Case& c : cases) EXPECT_EQ(passes(c.words), c.log) << c.log;
}

}  // namespace
