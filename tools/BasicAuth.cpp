/*
 * Checks an HTTP Basic Authorization header against one name and password. fromArgument splits
 * NAME:PASSWORD-FILE and reads the password from the file, so that an unreadable, exposed or empty
 * file ends in cli::UsageError before an object exists. The object keeps the joined text
 * NAME:PASSWORD; accepts decodes the header's token and compares it with that text as a whole, and
 * challenge gives the text that names the scheme and the realm.
 */
#include "BasicAuth.h"

#include "CommandLine.h"

#include "client/Base64.h"
#include "client/Errors.h"
#include "client/ValueText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zel::sim {
namespace {

// Closes the descriptor whichever way reading ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string readPassword(const std::string& file) {
  // The checks below use fstat on this descriptor, not stat on the name, so they hold for the very
  // file that is read, even if the name comes to mean another file meanwhile.
  const Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (d.fd < 0) throw cli::UsageError("cannot read the password file " + file + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw cli::UsageError("the password file " + file + " is not a regular file");
  // As ssh does with keys: a password that others may read is no secret.
  if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0)
    throw cli::UsageError("the password file " + file + " can be read by others than its owner (chmod 600 it)");
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(d.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw cli::UsageError("cannot read the password file " + file + ": " + std::strerror(errno));
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  // Only the first line counts: "secret\r\nnote" gives "secret". Without a newline find returns
  // npos and the whole text stays.
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty()) throw cli::UsageError("the password file " + file + " holds no password on its first line");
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
  // The first colon splits, so the file name may hold colons but the user name may not:
  // "ann:/run/a:b" gives "ann" and "/run/a:b".
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == argument.size())
    throw cli::UsageError("--user takes NAME:PASSWORD-FILE, not '" + std::string(argument) + "'");
  return BasicAuth(std::string(argument.substr(0, colon)), readPassword(std::string(argument.substr(colon + 1))));
}

bool BasicAuth::accepts(std::string_view authorization) const {
  const std::size_t space = authorization.find(' ');
  if (space == std::string_view::npos || !equalsIgnoreCase(authorization.substr(0, space), "Basic")) return false;
  std::string_view token = authorization.substr(space + 1);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  try {
    return sameBytes(expected_, base64Decode(token));
  } catch (const ConversionError&) {
    // A token that cannot be decoded is a refusal like a wrong password, not an error for the
    // caller.
    return false;
  }
}

std::string BasicAuth::challenge() { return "Basic realm=\"" + std::string(kRealm) + "\""; }

}  // namespace zel::sim
