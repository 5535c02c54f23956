// "did you mean …": the name a mistyped word was most likely meant to be.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zel::cli {

// The one name closest to `word`, compared without letter case (as the kernel compares names),
// when it is close enough to be a slip: at most two edits, and fewer than a third of the word.
// None when two names are equally close, or none is close.
std::optional<std::string_view> closestName(std::string_view word, std::span<const std::string_view> names);

// " (did you mean NAME?)" for that name, or "" for none.
std::string didYouMean(std::string_view word, std::span<const std::string_view> names);

}  // namespace zel::cli
