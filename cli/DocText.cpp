/*
 * Breaks documentation text into paragraphs, fills words into lines, lays out terms beside their
 * texts and escapes text for roff. helpItems measures the terms first, then hands each text to
 * fill, which continues on the line the term has begun. Nothing is kept between calls.
 */
#include "cli/DocText.h"

#include "cli/ToolDoc.h"

#include <algorithm>

namespace zel::cli {
namespace {

constexpr std::size_t kMaxTerm = 28;  // a longer term stands on a line of its own

}  // namespace

// The views point into `text`, so its characters must outlive them. Only two newlines separate:
// "a\n\n\nb" gives "a" and "\nb".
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

bool isPreformatted(std::string_view paragraph) { return paragraph.starts_with("  "); }

void fill(std::ostream& out, std::string_view text, std::size_t column, std::size_t indent, std::size_t width) {
  if (width == 0) {
    out << text << '\n';
    return;
  }
  bool lineEmpty = true;
  std::size_t at = column;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
    if (i == end) break;
    const std::string_view word = text.substr(i, end - i);
    // At column 6 of 10, a four-letter word would end at 11, so it moves down. A word wider than
    // the line is written whole, since a break needs a word before it.
    if (!lineEmpty && at + 1 + word.size() > width) {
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

void helpItems(std::ostream& out, std::span<const DocItem> items, std::size_t width) {
  std::size_t column = 0;
  for (const DocItem& item : items)
    if (item.term.size() <= kMaxTerm) column = std::max(column, item.term.size());
  column += 4;  // two spaces before the term, two after
  for (const DocItem& item : items) {
    out << "  " << item.term;
    if (item.term.size() <= kMaxTerm) {
      // With a longest term of 10 the column is 14, and a term of 4 gets 8 spaces.
      out << std::string(column - 2 - item.term.size(), ' ');
    } else {
      out << '\n' << std::string(column, ' ');
    }
    fill(out, item.text, column, column, width);
  }
}

std::string roff(std::string_view text) {
  std::string out;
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

}  // namespace zel::cli
