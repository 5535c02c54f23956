// The man page of a ToolDoc.
#include "cli/DocText.h"
#include "cli/ToolDoc.h"

namespace zel::cli {
namespace {

void manText(std::ostream& out, std::string_view text) {
  bool first = true;
  for (const std::string_view p : paragraphs(text)) {
    if (!first) out << ".PP\n";
    first = false;
    // Between .nf and .fi the formatter keeps the line breaks as written; other paragraphs are
    // left for it to fill.
    if (isPreformatted(p))
      out << ".nf\n" << roff(p) << "\n.fi\n";
    else
      out << roff(p) << '\n';
  }
}

void manItems(std::ostream& out, std::span<const DocItem> items) {
  // .TP takes the next line as the term and what follows as its indented text, so the term must
  // stay on one line.
  for (const DocItem& item : items) out << ".TP\n\\fB" << roff(item.term) << "\\fR\n" << roff(item.text) << '\n';
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

void writeManOptions(std::ostream& out, std::span<const OptionDoc> options, const Syntax& syntax) {
  for (const OptionDoc& o : options) {
    out << ".TP\n";
    if (syntax.singleDashLong) {
      // The backslash written here joins the spelling's own dash to make "\-". For HOST with the
      // short name H and the value HOST the line is `.BR \-HOST ", " \-H " \fIHOST\fR"`, where .BR
      // sets its arguments in bold and roman by turns.
      out << ".BR \\" << longSpelling(o, syntax) << " \", \" \\" << shortSpelling(o);
      if (!o.valueName.empty()) out << " \" \\fI" << o.valueName << "\\fR\"";
      out << '\n' << helpOf(o) << '\n';
      continue;
    }
    if (o.shortName != 0) out << "\\fB\\-" << o.shortName << "\\fR, ";
    out << "\\fB" << roff(longSpelling(o, syntax)) << "\\fR";
    if (!o.valueName.empty()) out << " \\fI" << roff(o.valueName) << "\\fR";
    out << '\n' << roff(helpOf(o)) << '\n';
  }
}

void writeManPage(std::ostream& out, const ToolDoc& doc, std::string_view version) {
  out << ".TH " << upper(roff(doc.name)) << " 1 \"\" \"ZELCommand " << version << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << roff(doc.name) << " \\- " << roff(doc.summary) << '\n'
      << ".SH SYNOPSIS\n.nf\n";
  // The .nf before this loop keeps each form on its own line.
  for (const std::string_view form : doc.synopsis) out << "\\fB" << roff(doc.name) << "\\fR " << roff(form) << '\n';
  out << ".fi\n.SH DESCRIPTION\n";
  manText(out, doc.description);
  out << ".SH OPTIONS\n";
  if (!doc.optionsText.empty()) manText(out, doc.optionsText);
  writeManOptions(out, doc.options, doc.syntax);
  // These are .TP entries like the options before them, so they read as one list.
  manItems(out, doc.optionsAfter);
  for (const DocSection& s : doc.sections) {
    // Sections without a helpTitle, which writeHelp passes over, are written here too.
    out << ".SH " << roff(s.manTitle) << '\n';
    if (!s.text.empty()) manText(out, s.text);
    manItems(out, s.items);
  }
}

}  // namespace zel::cli
