#include "cli/ScriptTemplate.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace zel::cli {
namespace {

// Where the hole's text goes: the hole alone, or its whole comment line.
std::pair<std::size_t, std::size_t> holeSpan(std::string_view text, std::size_t at, std::size_t length) {
  const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
  const std::string_view before = text.substr(begin, at - begin);
  const std::size_t indent = before.find_first_not_of(' ');
  const bool commentLine =
      indent != std::string_view::npos && before.substr(indent) == "# " && text.substr(at + length, 1) == "\n";
  if (commentLine) return {begin, at + length + 1};
  return {at, at + length};
}

}  // namespace

std::string filledTemplate(std::string_view text, const std::vector<TemplatePart>& parts) {
  // The holes are found in the template alone, so that a part's text is never read for holes.
  std::vector<std::tuple<std::size_t, std::size_t, const std::string*>> spans;
  for (const auto& [name, part] : parts) {
    const std::string hole = "@" + std::string(name) + "@";
    const std::size_t at = text.find(hole);
    if (at == std::string_view::npos || text.find(hole, at + 1) != std::string_view::npos)
      throw std::logic_error("the script template does not have " + hole + " exactly once");
    const auto [begin, end] = holeSpan(text, at, hole.size());
    spans.emplace_back(begin, end, &part);
  }
  std::sort(spans.begin(), spans.end());
  std::string out;
  std::size_t done = 0;
  for (const auto& [begin, end, part] : spans) {
    out.append(text.substr(done, begin - done));
    out += *part;
    done = end;
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace zel::cli
