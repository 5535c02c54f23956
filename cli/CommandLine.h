// Reading a command line by an option table (OptionTable.h), in one of two ways the table's
// Syntax chooses.
//
// Split (the default, getopt_long's rules): options may stand anywhere before a lone "--"
// (everything after it is an operand); a long option's value follows as the next word or after
// "=" (--port 3773, --port=3773); a short option's value follows as the next word or joined to
// it (-P 3773, -P3773). A negative number ("-7") is an operand, unless a short option of the
// table is a digit or a point. Any other word like no option of the table is a CommandLineError.
//
// In passes (Syntax::wordsStay): the words are the program's, and each pass walks them all from
// the first. At each position every option of the pass, in table order, looks at the word under
// the position; an option it matches reads the words it takes itself and moves the position past
// them, so that the next option looks at the word after them. Nothing is a mistake.
#pragma once

#include "cli/CommandLineError.h"
#include "cli/OptionTable.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cli {

// A table entry: the documentation and what the option does to a program's settings. A new
// option is one entry. In a table read in passes `value` is empty: the option reads its words.
template <class Settings>
struct Option {
  OptionDoc doc;
  void (*apply)(Settings& settings, std::string_view value);  // may throw CommandLineError
};

struct ParsedOption {
  std::size_t index;    // into the table
  std::string spelled;  // the option as written ("-P", "--port"), for messages
  std::string value;
};

struct ParsedLine {
  std::vector<ParsedOption> options;  // in command-line order
  std::vector<std::string> operands;  // the words that are no option
};

// Splits the words (argv without the program name) by the table. Throws CommandLineError for an
// unknown option ("unknown option '--bogus'"), a missing value ("-H needs a value") or a value
// given to an option that takes none ("--help takes no value").
ParsedLine splitCommandLine(std::span<const OptionDoc> options, std::span<char* const> words,
                            const Syntax& syntax = {});

// The documentation part of a table, in table order; made when compiling from a constexpr
// table, so that nothing of it is built at start-up.
template <class Settings, std::size_t N>
constexpr std::array<OptionDoc, N> docsOf(const Option<Settings> (&table)[N]) {
  std::array<OptionDoc, N> docs{};
  for (std::size_t i = 0; i < N; ++i) docs[i] = table[i].doc;
  return docs;
}

// Splits the words and applies each option to the settings in command-line order; returns
// the operands.
template <class Settings, std::size_t N>
std::vector<std::string> applyCommandLine(const Option<Settings> (&table)[N], Settings& settings,
                                          std::span<char* const> words, const Syntax& syntax = {}) {
  const std::array<OptionDoc, N> docs = docsOf(table);
  ParsedLine line = splitCommandLine(docs, words, syntax);
  for (const ParsedOption& o : line.options) table[o.index].apply(settings, o.value);
  return std::move(line.operands);
}

// One pass over words 1 to wordCount (counted from 1) of a table read in passes. `position` is
// the program's own, so that what an option does can read and move it; wordAt(settings, i)
// reads word i.
template <class Settings, std::size_t N>
void readPass(const Option<Settings> (&table)[N], const Syntax& syntax, int pass, Settings& settings,
              std::int32_t& position, std::int32_t wordCount,
              std::string_view (*wordAt)(const Settings& settings, std::int32_t i)) {
  for (position = 1; position <= wordCount; ++position)
    for (const Option<Settings>& o : table)
      if (o.doc.pass == pass && isSpelled(wordAt(settings, position), o.doc, syntax)) o.apply(settings, {});
}

}  // namespace zel::cli
