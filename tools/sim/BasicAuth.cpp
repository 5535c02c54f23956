/*
 * Checks HTTP Basic credentials against one user and password. The pair is joined once, at
 * construction, into the "user:password" form that a client's token decodes to, so checking a
 * request is one decoding and one comparison of bytes. An object made from an argument gets its
 * password through readPasswordFile, cut to its first line.
 */
#include "BasicAuth.h"

#include "cli/CommandLineError.h"

#include "client/base/AsciiCase.h"
#include "client/base/Base64.h"
#include "client/base/Errors.h"

#include <vector>

namespace zel::sim {
namespace {

// The first line of the password file, without its line end.
std::string passwordIn(std::string text, const std::string& file) {
  // Without a '\n', find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty()) throw cli::CommandLineError("the password file " + file + " holds no password on its first line");
  return text;
}

// Compares without stopping at the first difference, so that the time taken tells nothing of
// where a guess went wrong.
bool sameBytes(std::string_view a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^ b[i];
  return diff == 0;
}

}  // namespace

BasicAuth::BasicAuth(std::string user, std::string password) : expected_(std::move(user) + ":" + std::move(password)) {}

BasicAuth BasicAuth::fromArgument(std::string_view argument) {
  const std::size_t colon = argument.find(':');
  // The first colon splits, so a path may hold colons but a name cannot: "bob:C:\pw" gives "bob"
  // and "C:\pw".
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == argument.size())
    throw cli::CommandLineError("--user takes NAME:PASSWORD-FILE, not '" + std::string(argument) + "'");
  const std::string file(argument.substr(colon + 1));
  return BasicAuth(std::string(argument.substr(0, colon)), passwordIn(readPasswordFile(file), file));
}

bool BasicAuth::accepts(std::string_view authorization) const {
  // The scheme's name is matched in any case: "basic Ym9iOnB3" decodes to "bob:pw".
  const std::size_t space = authorization.find(' ');
  if (space == std::string_view::npos || !equalsIgnoreCase(authorization.substr(0, space), "Basic")) return false;
  std::string_view token = authorization.substr(space + 1);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  try {
    return sameBytes(expected_, base64Decode(token));
  } catch (const ConversionError&) {
    // A token that is not Base64 is a refusal like a wrong password, not an error for the caller.
    return false;
  }
}

std::string BasicAuth::challenge() { return "Basic realm=\"" + std::string(kRealm) + "\""; }

}  // namespace zel::sim
