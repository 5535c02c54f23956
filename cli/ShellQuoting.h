// A word quoted for a shell script, so that the shell reads back exactly the text.
#pragma once

#include <string>
#include <string_view>

namespace zel::cli {

// For bash and zsh: single quotes, a quote inside written as '\''.
std::string singleQuoted(std::string_view text);

// For fish: single quotes, a quote or backslash inside escaped by a backslash.
std::string fishQuoted(std::string_view text);

}  // namespace zel::cli
