// A program's documentation, written once and shown two ways: as the --help text (HelpText.cpp)
// and as the man page (ManPage.cpp). The options come from the program's option table.
//
// Text conventions: paragraphs are separated by a blank line; a paragraph whose lines begin
// with two spaces is shown as it stands (examples of JSON, data files). Everything else is
// filled to the width of the help text.
#pragma once

#include "cli/OptionTable.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cli {

struct DocItem {
  std::string_view term;  // "0", "ZEL_HOST", a command line
  std::string_view text;
};

struct DocSection {
  std::string_view manTitle;   // "EXIT STATUS"
  std::string_view helpTitle;  // "Exit codes:"; empty: only in the man page
  std::string_view text;       // before the items; may be empty
  std::span<const DocItem> items = {};
};

struct ToolDoc {
  std::string_view name;                       // "zelcall"
  std::string_view summary;                    // the NAME line's text
  std::span<const std::string_view> synopsis;  // each form, without the program name
  std::string_view description;
  std::span<const OptionDoc> options;
  std::string_view optionsText;          // before the options; may be empty
  std::span<const DocSection> sections;  // after the options
  Syntax syntax = {};                    // how the options are spelled
  // What the command line takes beyond the table's options (a word read on its own), shown
  // after them in the man page.
  std::span<const DocItem> optionsAfter = {};
};

// The synopsis written from an option table: first the main form, every option of it in
// brackets by its short name where it has one ("[-H HOST] [--timeout SECONDS]"), followed by
// mainOperands; then each option of a form of its own, by its long name, with its value and
// operands ("--list [SERVICE]"); last those that take nothing, as alternatives on one line
// ("--help | --version").
std::vector<std::string> synopsisForms(std::span<const OptionDoc> options, std::string_view mainOperands);

// "usage: zelcall FORM\n       zelcall FORM\n..."
std::string usageSynopsis(const ToolDoc& doc);
void writeHelp(std::ostream& out, const ToolDoc& doc);
// A man page in section 1 (roff, man macros).
void writeManPage(std::ostream& out, const ToolDoc& doc, std::string_view version);

// The options' part of either, for a program whose other text is its own: a term and its help
// a line each, the help filled to `width` columns (0: as written).
void writeHelpOptions(std::ostream& out, std::span<const OptionDoc> options, const Syntax& syntax, std::size_t width);
// "-H, --host HOST" / "    --list" as a help text shows an option; "-HOST, -H HOST" for a table
// whose long options lead with one dash, as its users type them.
std::string optionSynopsis(const OptionDoc& option, const Syntax& syntax = {});
// The man page's .TP entries. A table whose long options lead with one dash has its help
// written in roff already (.BR lines), as that program's page always was.
void writeManOptions(std::ostream& out, std::span<const OptionDoc> options, const Syntax& syntax);

}  // namespace zel::cli
