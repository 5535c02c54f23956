// The options of the command line: one table for matching, the usage text and the man page.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace zel::front {

enum class Option { Debug, Quiet, Host, Port, Run, Set };

struct OptionInfo {
  Option option;
  std::string_view longForm;
  std::string_view shortForm;
  int pass;                   // 1: read before connecting; 2: an action after the probe
  std::string_view argument;  // what the option takes, for the usage text
  std::string_view help;
};

std::span<const OptionInfo> options();

// A word is the option when, upper-cased in ASCII, it equals the long or short form exactly.
bool isOption(std::string_view word, Option option) noexcept;

// The usage text of --help; the man page is written from the same table.
std::string_view version();
std::string usageText();
void printUsage(std::FILE* out);
void printManPage(std::FILE* out);

}  // namespace zel::front
