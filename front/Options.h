// The options of the command line: one table (of cli/'s form) for reading them in two passes,
// the usage text, the man page and the completion scripts.
#pragma once

#include "RunState.h"
#include "cli/OptionTable.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace zel::front {

// In table order.
enum class Option { Debug, Quiet, Host, Port, Run, Set };

// Options match in any letter case, lead with one dash, and leave every other word to the
// actions, which read their own.
const cli::Syntax& optionSyntax();
std::span<const cli::OptionDoc> optionDocs();

// A word is the option when, upper-cased in ASCII, it equals the long or short form exactly.
bool isOption(std::string_view word, Option option);

// Pass 1 reads the settings before connecting (-DEBUG, -QUIET, -HOST, -PORT); pass 2, after the
// probe, runs the actions (-RUN, -SET) in command-line order. Each walks all the words.
void readOptions(RunState& run, int pass);

// The usage text of --help; the man page is written from the same table.
std::string_view version();
std::string usageText();
void printUsage(std::FILE* out);
void printManPage(std::FILE* out);

}  // namespace zel::front
