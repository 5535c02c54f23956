/*
 * Renders one ToolDoc as a --help text and as a roff man page, and builds the synopsis forms from
 * an option table. Both outputs split their prose into paragraphs at blank lines and keep indented
 * paragraphs as they are. The help text is wrapped and aligned here, whereas the man page leaves
 * the layout to the formatter and only has its text escaped. The synopsis lines are taken from the
 * ToolDoc as they stand, not derived again while writing.
 */
#include "ToolDoc.h"

#include "client/AsciiCase.h"

#include <algorithm>
#include <vector>

namespace zel::cli {
namespace {

constexpr std::size_t kWidth = 100;   // of the help text
constexpr std::size_t kMaxTerm = 28;  // a longer term stands on a line of its own

// The parts are views into text, which must outlive them. Empty text gives no paragraph, and a
// blank line at the very end adds no empty one.
std::vector<std::string_view> paragraphs(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t end = text.find("\n\n");
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return out;
}

// Two leading spaces on the first line decide for the whole paragraph.
bool isPreformatted(std::string_view paragraph) { return paragraph.starts_with("  "); }

// Fills the words of text into lines of at most kWidth columns; the first line continues a
// line already `column` wide, the others begin with `indent` spaces.
void fill(std::ostream& out, std::string_view text, std::size_t column, std::size_t indent) {
  bool lineEmpty = true;
  std::size_t at = column;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    // The min matters after trailing blanks: i and end are then both text.size() and the loop
    // stops, where npos would let an empty word through.
    const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
    if (i == end) break;
    const std::string_view word = text.substr(i, end - i);
    // The 1 is the blank before the word: at column 95 a word of 4 still fits (100), one of 5
    // moves to the next line. The first word of a line is never moved, so a word wider than the
    // line stands whole and sticks out.
    if (!lineEmpty && at + 1 + word.size() > kWidth) {
      out << '\n' << std::string(indent, ' ');
      at = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out << ' ';
      ++at;
    }
    out << word;
    at += word.size();
    lineEmpty = false;
    i = end;
  }
  out << '\n';
}

void helpText(std::ostream& out, std::string_view text) {
  bool first = true;
  for (const std::string_view p : paragraphs(text)) {
    if (!first) out << '\n';
    first = false;
    if (isPreformatted(p))
      out << p << '\n';
    else
      fill(out, p, 0, 0);
  }
}

void helpItems(std::ostream& out, std::span<const DocItem> items) {
  std::size_t column = 0;
  // Terms over the limit don't count, or one long option would push every text to the right. With
  // a longest counted term of 20, the texts start at column 24.
  for (const DocItem& item : items)
    if (item.term.size() <= kMaxTerm) column = std::max(column, item.term.size());
  column += 4;  // two spaces before the term, two after
  for (const DocItem& item : items) {
    out << "  " << item.term;
    if (item.term.size() <= kMaxTerm) {
      // The 2 is the indent already written: column 24 and a term of 15 leave 7 spaces.
      out << std::string(column - 2 - item.term.size(), ' ');
    } else {
      out << '\n' << std::string(column, ' ');
    }
    fill(out, item.text, column, column);
  }
}

// Roff text: backslashes and hyphens escaped, no line that a formatter would take for a request.
std::string roff(std::string_view text) {
  std::string out;
  // Starts true because the result is put at the start of an output line in most uses; ".5 s"
  // becomes "\&.5 s", where \& prints nothing but keeps the dot from opening a request.
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

void manText(std::ostream& out, std::string_view text) {
  bool first = true;
  for (const std::string_view p : paragraphs(text)) {
    if (!first) out << ".PP\n";
    first = false;
    // .nf turns filling off so that the line breaks survive, and .fi turns it on again. These
    // requests are written outside roff(), which would escape them.
    if (isPreformatted(p))
      out << ".nf\n" << roff(p) << "\n.fi\n";
    else
      out << roff(p) << '\n';
  }
}

}  // namespace

// Returns the main form first, then the options with a form of their own in table order, then one
// form that joins the bare ones: "[-H HOST] OPERANDS", "--list [SERVICE]", "--help | --version".
// The main form is there even when it is empty.
std::vector<std::string> synopsisForms(std::span<const OptionDoc> options, std::string_view mainOperands) {
  auto spelled = [](const OptionDoc& o, bool shortFirst) {
    std::string s = shortFirst && o.shortName != 0 ? std::string{'-', o.shortName} : "--" + std::string(o.longName);
    if (!o.valueName.empty()) s += ' ' + std::string(o.valueName);
    return s;
  };
  std::string main, bare;
  std::vector<std::string> forms;
  for (const OptionDoc& o : options) {
    if (!o.form.own) {
      // The blank after each bracket separates it from the next option or the operands; without
      // operands the last one is removed below.
      main += '[' + spelled(o, true) + "] ";
    } else if (o.valueName.empty() && o.form.operands.empty()) {
      bare += (bare.empty() ? "" : " | ") + spelled(o, false);
    } else {
      forms.push_back(spelled(o, false));
      if (!o.form.operands.empty()) forms.back() += ' ' + std::string(o.form.operands);
    }
  }
  main += mainOperands;
  if (!main.empty() && main.back() == ' ') main.pop_back();
  forms.insert(forms.begin(), std::move(main));
  if (!bare.empty()) forms.push_back(std::move(bare));
  return forms;
}

std::string usageSynopsis(const ToolDoc& doc) {
  std::string out;
  for (std::size_t i = 0; i < doc.synopsis.size(); ++i) {
    // The seven spaces are as wide as "usage: ", so the tool's name lines up in all forms.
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
  std::vector<DocItem> items;
  std::vector<std::string> synopses;
  synopses.reserve(doc.options.size());
  // All synopses are built before an item refers to one, and they live until helpItems has written
  // the items.
  for (const OptionDoc& o : doc.options) synopses.push_back(optionSynopsis(o));
  for (std::size_t i = 0; i < doc.options.size(); ++i) items.push_back({synopses[i], doc.options[i].help});
  helpItems(out, items);
  for (const DocSection& s : doc.sections) {
    // A section without a help title is left out here; writeManPage still writes it under its man
    // title.
    if (s.helpTitle.empty()) continue;
    out << '\n' << s.helpTitle << '\n';
    if (!s.text.empty()) helpText(out, s.text);
    helpItems(out, s.items);
  }
}

void writeManPage(std::ostream& out, const ToolDoc& doc, std::string_view version) {
  out << ".TH " << asciiUppered(roff(doc.name)) << " 1 \"\" \"ZELCommand " << version << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << roff(doc.name) << " \\- " << roff(doc.summary) << '\n'
      << ".SH SYNOPSIS\n.nf\n";
  // The font changes \fB and \fR stay outside roff(), which would turn their backslashes into
  // printed ones.
  for (const std::string_view form : doc.synopsis) out << "\\fB" << roff(doc.name) << "\\fR " << roff(form) << '\n';
  out << ".fi\n.SH DESCRIPTION\n";
  manText(out, doc.description);
  out << ".SH OPTIONS\n";
  if (!doc.optionsText.empty()) manText(out, doc.optionsText);
  for (const OptionDoc& o : doc.options) {
    out << ".TP\n";
    if (o.shortName != 0) out << "\\fB\\-" << o.shortName << "\\fR, ";
    out << "\\fB\\-\\-" << roff(o.longName) << "\\fR";
    if (!o.valueName.empty()) out << " \\fI" << roff(o.valueName) << "\\fR";
    out << '\n' << roff(o.help) << '\n';
  }
  for (const DocSection& s : doc.sections) {
    out << ".SH " << roff(s.manTitle) << '\n';
    if (!s.text.empty()) manText(out, s.text);
    for (const DocItem& item : s.items) out << ".TP\n\\fB" << roff(item.term) << "\\fR\n" << roff(item.text) << '\n';
  }
}

}  // namespace zel::cli
