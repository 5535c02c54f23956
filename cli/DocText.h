// The text rules the help text and the man page share: paragraphs apart by a blank line, a
// paragraph whose lines begin with two spaces shown as it stands, the rest filled (help) or
// escaped for roff (man page).
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cli {

struct DocItem;

std::vector<std::string_view> paragraphs(std::string_view text);
bool isPreformatted(std::string_view paragraph);

// Fills the words of text into lines of at most `width` columns (0: the text as written); the
// first line continues a line already `column` wide, the others begin with `indent` spaces.
void fill(std::ostream& out, std::string_view text, std::size_t column, std::size_t indent, std::size_t width);

// Terms and their texts, the texts in one column after the longest term.
void helpItems(std::ostream& out, std::span<const DocItem> items, std::size_t width);

// Roff text: backslashes and hyphens escaped, no line that a formatter would take for a request.
std::string roff(std::string_view text);

}  // namespace zel::cli
