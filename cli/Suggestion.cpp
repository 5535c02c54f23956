/*
 * Finds the name nearest to a mistyped word by counting edits. closestName measures the word
 * against each name and keeps a single winner within a limit set by the word's length; didYouMean
 * turns that into a phrase to append to a message, empty when there is no winner.
 */
#include "cli/Suggestion.h"

#include <algorithm>
#include <vector>

namespace zel::cli {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits (insert, delete, replace, swap of neighbours) from a to b, without letter case.
std::size_t distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b, so the answer
  // is the last cell.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Swapped neighbours cost one edit rather than two replacements: "hsot" is 1 from "host".
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string_view> closestName(std::string_view word, std::span<const std::string_view> names) {
  // Short words are too easily near anything.
  const std::size_t limit = word.size() <= 3 ? 0 : word.size() <= 6 ? 1 : 2;
  std::optional<std::string_view> best;
  // Starting one above the limit means that a name beyond it never becomes the best.
  std::size_t bestDistance = limit + 1;
  // A nearer name clears the tie, and a name listed twice doesn't tie with itself.
  bool tied = false;
  for (const std::string_view name : names) {
    const std::size_t d = distance(word, name);
    if (d < bestDistance) {
      best = name;
      bestDistance = d;
      tied = false;
    } else if (d == bestDistance && best && *best != name) {
      tied = true;
    }
  }
  if (!best || tied) return std::nullopt;
  return best;
}

std::string didYouMean(std::string_view word, std::span<const std::string_view> names) {
  const auto name = closestName(word, names);
  return name ? " (did you mean " + std::string(*name) + "?)" : "";
}

}  // namespace zel::cli
