// The --help text of a ToolDoc.
#include "cli/DocText.h"
#include "cli/ToolDoc.h"

namespace zel::cli {
namespace {

constexpr std::size_t kWidth = 100;  // of the help text

// Each paragraph ends its own line, so one more newline before every paragraph but the first makes
// the blank line between them.
void helpText(std::ostream& out, std::string_view text) {
  bool first = true;
  for (const std::string_view p : paragraphs(text)) {
    if (!first) out << '\n';
    first = false;
    if (isPreformatted(p))
      out << p << '\n';
    else
      fill(out, p, 0, 0, kWidth);
  }
}

}  // namespace

std::string optionSynopsis(const OptionDoc& option, const Syntax& syntax) {
  std::string s;
  if (syntax.singleDashLong) {
    s = longSpelling(option, syntax);
    if (option.shortName != 0) s += ", " + shortSpelling(option);
  } else {
    // Four spaces take the place of "-H, ", so that the long spellings start in the same column
    // with or without a short one.
    s = option.shortName != 0 ? shortSpelling(option) + ", " : std::string("    ");
    s += longSpelling(option, syntax);
  }
  if (!option.valueName.empty()) {
    s += ' ';
    s += option.valueName;
  }
  return s;
}

void writeHelpOptions(std::ostream& out, std::span<const OptionDoc> options, const Syntax& syntax, std::size_t width) {
  std::vector<std::string> synopses;
  synopses.reserve(options.size());
  for (const OptionDoc& o : options) synopses.push_back(optionSynopsis(o, syntax));
  std::vector<std::string> helps;
  helps.reserve(options.size());
  for (const OptionDoc& o : options) helps.push_back(helpOf(o));
  // DocItem holds only views, so both string vectors are complete before the first view is taken
  // and live until helpItems returns. Adding to them after this point could move the strings and
  // leave the views dangling.
  std::vector<DocItem> items;
  for (std::size_t i = 0; i < options.size(); ++i) items.push_back({synopses[i], helps[i]});
  helpItems(out, items, width);
}

std::string usageSynopsis(const ToolDoc& doc) {
  std::string out;
  for (std::size_t i = 0; i < doc.synopsis.size(); ++i) {
    // The seven spaces are as wide as "usage: ", which puts the program name of each further form
    // under the first.
    out += i == 0 ? "usage: " : "       ";
    out += doc.name;
    out += ' ';
    out += doc.synopsis[i];
    out += '\n';
  }
  return out;
}

void writeHelp(std::ostream& out, const ToolDoc& doc) {
  out << usageSynopsis(doc) << '\n';
  helpText(out, doc.description);
  out << "\nOptions:\n";
  if (!doc.optionsText.empty()) helpText(out, doc.optionsText);
  writeHelpOptions(out, doc.options, doc.syntax, kWidth);
  for (const DocSection& s : doc.sections) {
    if (s.helpTitle.empty()) continue;
    out << '\n' << s.helpTitle << '\n';
    // A section's text ends with a newline of its own, so its items follow directly, without a
    // blank line.
    if (!s.text.empty()) helpText(out, s.text);
    helpItems(out, s.items, kWidth);
  }
}

}  // namespace zel::cli
