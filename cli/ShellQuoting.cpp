/*
 * Wraps a text in single quotes: it's becomes 'it'\''s' for bash and zsh, and 'it\'s' for fish.
 */
#include "cli/ShellQuoting.h"

namespace zel::cli {

std::string singleQuoted(std::string_view text) {
  std::string s = "'";
  for (const char c : text) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

std::string fishQuoted(std::string_view text) {
  std::string s = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') s += '\\';
    s += c;
  }
  return s + "'";
}

}  // namespace zel::cli
