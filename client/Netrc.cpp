/*
 * Finds the login and password for a host in netrc text. lookUpNetrc opens the file, checks type
 * and permissions on the open descriptor, reads it whole and hands the text to findInNetrc, which
 * splits it into lines, has tokensOf cut each line, and runs a small state machine over the
 * tokens. An entry is judged only when the next one begins, a macro starts or the text ends.
 * Buffers that held passwords are wiped along the way, so new exit paths must keep doing that.
 */
#include "Netrc.h"

#include "ValueText.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The tokens of one line, quoted ones unquoted.
std::vector<std::string> tokensOf(std::string_view line) {
  // A quote counts only at a token's start: ab"c stays as written, while "a"b gives the two tokens
  // a and b. An empty pair of quotes gives an empty token, which can still serve as a value.
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string token;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        char c = line[i];
        // A backslash that ends the line is kept as it is; before any character other than n, r or
        // t it just drops out, so \" gives a quote.
        if (c == '\\' && i + 1 < line.size()) {
          c = line[++i];
          if (c == 'n')
            c = '\n';
          else if (c == 'r')
            c = '\r';
          else if (c == 't')
            c = '\t';
        }
        token += c;
      }
      // Without a closing quote i ends up at size + 1, which the outer loop's < test still stops
      // on.
      ++i;  // the closing quote
    } else {
      while (i < line.size() && !isBlank(line[i])) token += line[i++];
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

struct Entry {
  bool matchesHost = false;
  std::optional<std::string> login;
  std::optional<std::string> password;
};

}  // namespace

std::optional<Credentials> findInNetrc(std::string_view text, std::string_view host, std::string_view user) {
  std::optional<Entry> entry;  // the entry being read
  std::optional<Credentials> found;
  // Ends the current entry. The first fitting one wins, and an entry without a password never
  // fits, so the search goes on past it. A missing login equals no given user.
  auto close = [&] {
    if (!found && entry && entry->matchesHost && entry->password && (user.empty() || entry->login == user))
      found = Credentials{user.empty() ? entry->login.value_or("") : std::string(user), *entry->password};
    if (entry && entry->password) wipe(*entry->password);
    entry.reset();
  };
  // What the next token is: a keyword, or the value of the keyword before it.
  enum class Expect { Keyword, MachineName, Login, Password, Skip } expect = Expect::Keyword;
  // Both this and expect live outside the line loop, so a keyword may stand on one line and its
  // value on the next.
  bool inMacro = false;
  while (!text.empty() && !found) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (inMacro) {
      // A macro's body ends at the first empty line.
      if (line.empty() || line == "\r") inMacro = false;
      continue;
    }
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    // Only a # that starts a line makes a comment; one further on belongs to its token, as in a
    // password a#b.
    if (first < line.size() && line[first] == '#') continue;
    std::vector<std::string> tokens = tokensOf(line);
    for (const std::string& token : tokens) {
      // Each continue moves on to the next token; only the Keyword case falls out of the switch to
      // the keyword tests below.
      switch (expect) {
        case Expect::MachineName:
          // entry is set here, because this state follows only an emplace. Login and password may
          // come before any machine, hence their checks.
          entry->matchesHost = equalsIgnoreCase(token, host);
          expect = Expect::Keyword;
          continue;
        case Expect::Login:
          if (entry) entry->login = token;
          expect = Expect::Keyword;
          continue;
        case Expect::Password:
          if (entry) entry->password = token;
          expect = Expect::Keyword;
          continue;
        case Expect::Skip:
          expect = Expect::Keyword;
          continue;
        case Expect::Keyword:
          break;
      }
      if (equalsIgnoreCase(token, "machine")) {
        close();
        entry.emplace();
        expect = Expect::MachineName;
      } else if (equalsIgnoreCase(token, "default")) {
        close();
        entry.emplace();
        entry->matchesHost = true;
      } else if (equalsIgnoreCase(token, "login")) {
        expect = Expect::Login;
      } else if (equalsIgnoreCase(token, "password")) {
        expect = Expect::Password;
      } else if (equalsIgnoreCase(token, "account")) {
        expect = Expect::Skip;
      } else if (equalsIgnoreCase(token, "macdef")) {
        // The entry ends here, so a login or password after the macro's body is dropped until the
        // next machine or default.
        close();
        inMacro = true;
        break;  // the macro's name and the rest of its line
      }
      // Anything else is not ours to know: skipped.
    }
    for (std::string& token : tokens) wipe(token);
    if (inMacro) expect = Expect::Keyword;
  }
  close();
  return found;
}

NetrcLookup lookUpNetrc(const std::filesystem::path& file, std::string_view host, std::string_view user) {
  NetrcLookup result;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.status = errno == ENOENT || errno == ENOTDIR ? NetrcLookup::Status::Absent : NetrcLookup::Status::Unreadable;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = NetrcLookup::Status::Unreadable;
    return result;
  }
  // Mode 0644 is refused, 0600 passes.
  if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    ::close(fd);
    result.status = NetrcLookup::Status::Refused;
    return result;
  }
  std::string text;
  const WipeOnExit wipeText{text};  // the passwords of other hosts too
  // Room for the whole file up front spares append a reallocation, which would leave an unwiped
  // copy of the text behind, as long as the file does not grow.
  text.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      wipeMemory(buffer, sizeof buffer);
      result.status = NetrcLookup::Status::Unreadable;
      return result;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  wipeMemory(buffer, sizeof buffer);
  if (auto found = findInNetrc(text, host, user)) {
    result.status = NetrcLookup::Status::Found;
    result.credentials = std::move(*found);
  } else {
    result.status = NetrcLookup::Status::NoEntry;
  }
  return result;
}

std::filesystem::path netrcPath() {
  const char* home = std::getenv("HOME");
  // The re-entrant look-up: getpwuid's one buffer would be shared with other threads.
  passwd entry{};
  passwd* found = nullptr;
  // Must outlive the use of home, since pw_dir points into it.
  std::vector<char> buffer;
  if (home == nullptr || *home == '\0') {
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // With no usable hint the buffer starts at 16384 bytes and doubles on ERANGE, at most six
    // times, up to 1048576.
    buffer.resize(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
      buffer.resize(buffer.size() * 2);
    home = found != nullptr ? found->pw_dir : nullptr;
  }
  // Looking up this empty path ends as Absent, since open reports ENOENT for it.
  if (home == nullptr || *home == '\0') return {};
  return std::filesystem::path(home) / ".netrc";
}

}  // namespace zel
