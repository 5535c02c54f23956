// A script's fixed text with named holes ("@NAME@") for the parts written from the tables. A
// hole that is a line of its own as a comment ("  # @NAME@") stands for whole lines: that line
// goes, and the part takes its place with its own indentation and line ends. Any other hole is
// replaced where it stands. Either way the template stays a script its shell can read.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel::cli {

using TemplatePart = std::pair<std::string_view, std::string>;  // the hole's name, its text

// Each part's hole must be in the template exactly once, else std::logic_error: a template
// and its program that disagree are a fault of the build, not of the input.
std::string filledTemplate(std::string_view text, const std::vector<TemplatePart>& parts);

}  // namespace zel::cli
