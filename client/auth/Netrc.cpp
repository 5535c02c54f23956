#include "Netrc.h"

#include "client/base/AsciiCase.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace zel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The tokens of one line, quoted ones unquoted.
std::vector<std::string> tokensOf(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string token;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        char c = line[i];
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

// The entries of a .netrc, line by line: which keyword's value the next token is, the entry being
// read, and the first entry that matches. Every password read is wiped once its entry is closed.
class NetrcReader {
 public:
  NetrcReader(std::string_view host, std::string_view user) : host_(host), user_(user) {}

  void readLine(std::string_view line) {
    if (inMacro_) {
      // A macro's body ends at the first empty line.
      if (line.empty() || line == "\r") inMacro_ = false;
      return;
    }
    const std::size_t first = line.find_first_not_of(" \t\r\f\v");
    if (first != std::string_view::npos && line[first] == '#') return;
    std::vector<std::string> tokens = tokensOf(line);
    for (const std::string& token : tokens)
      if (!take(token)) break;
    for (std::string& token : tokens) wipe(token);
    if (inMacro_) expect_ = Expect::Keyword;
  }

  [[nodiscard]] bool found() const noexcept { return found_.has_value(); }
  std::optional<Credentials> finish() {
    close();
    return std::move(found_);
  }

 private:
  // What the next token is: a keyword, or the value of the keyword before it.
  enum class Expect { Keyword, MachineName, Login, Password, Skip };

  // False when the token begins a macro definition: the rest of its line is the macro's name.
  bool take(const std::string& token) {
    switch (std::exchange(expect_, Expect::Keyword)) {
      case Expect::MachineName:
        entry_->matchesHost = equalsIgnoreCase(token, host_);
        return true;
      case Expect::Login:
        if (entry_) entry_->login = token;
        return true;
      case Expect::Password:
        if (entry_) entry_->password = token;
        return true;
      case Expect::Skip:
        return true;
      case Expect::Keyword:
        break;
    }
    if (equalsIgnoreCase(token, "machine")) {
      open(false);
      expect_ = Expect::MachineName;
    } else if (equalsIgnoreCase(token, "default")) {
      open(true);
    } else if (equalsIgnoreCase(token, "login")) {
      expect_ = Expect::Login;
    } else if (equalsIgnoreCase(token, "password")) {
      expect_ = Expect::Password;
    } else if (equalsIgnoreCase(token, "account")) {
      expect_ = Expect::Skip;
    } else if (equalsIgnoreCase(token, "macdef")) {
      close();
      inMacro_ = true;
      return false;
    }
    // Anything else is not ours to know: skipped.
    return true;
  }

  void open(bool matchesAnyHost) {
    close();
    entry_.emplace();
    entry_->matchesHost = matchesAnyHost;
  }

  void close() {
    if (!found_ && entry_ && entry_->matchesHost && entry_->password && (user_.empty() || entry_->login == user_))
      found_ = Credentials{user_.empty() ? entry_->login.value_or("") : std::string(user_), *entry_->password};
    if (entry_ && entry_->password) wipe(*entry_->password);
    entry_.reset();
  }

  std::string_view host_;
  std::string_view user_;
  Expect expect_ = Expect::Keyword;
  bool inMacro_ = false;
  std::optional<Entry> entry_;
  std::optional<Credentials> found_;
};

}  // namespace

std::optional<Credentials> findInNetrc(std::string_view text, std::string_view host, std::string_view user) {
  NetrcReader reader(host, user);
  while (!text.empty() && !reader.found()) {
    const std::size_t end = text.find('\n');
    reader.readLine(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return reader.finish();
}

NetrcLookup lookUpNetrc(const std::filesystem::path& file, std::string_view host, std::string_view user) {
  NetrcLookup result;
  std::string text;
  const WipeOnExit wipeText{text};  // the passwords of other hosts too
  result.status = netrc_system::readPrivateFile(file, text);
  if (result.status != NetrcLookup::Status::Found) return result;
  if (auto found = findInNetrc(text, host, user)) {
    result.credentials = std::move(*found);
  } else {
    result.status = NetrcLookup::Status::NoEntry;
  }
  return result;
}

namespace {

constexpr const char* kPosixHomeVariables[] = {"HOME"};
constexpr const char* kPosixFileNames[] = {".netrc"};
constexpr const char* kWindowsHomeVariables[] = {"HOME", "USERPROFILE"};
constexpr const char* kWindowsFileNames[] = {"_netrc", ".netrc"};

}  // namespace

const NetrcPlaces kPosixNetrcPlaces{kPosixHomeVariables, kPosixFileNames};
const NetrcPlaces kWindowsNetrcPlaces{kWindowsHomeVariables, kWindowsFileNames};

std::vector<std::filesystem::path> netrcCandidates(const NetrcPlaces& places, const EnvironmentPath& environment,
                                                   const std::function<std::filesystem::path()>& accountHome) {
  std::vector<std::filesystem::path> homes;
  for (const char* variable : places.homeVariables) {
    std::filesystem::path home = environment(variable);
    if (!home.empty() && std::find(homes.begin(), homes.end(), home) == homes.end()) homes.push_back(std::move(home));
  }
  if (homes.empty()) {
    if (std::filesystem::path home = accountHome(); !home.empty()) homes.push_back(std::move(home));
  }
  std::vector<std::filesystem::path> candidates;
  for (const std::filesystem::path& home : homes)
    for (const char* name : places.fileNames) candidates.push_back(home / name);
  return candidates;
}

std::filesystem::path netrcPath() {
  const std::vector<std::filesystem::path> candidates =
      netrcCandidates(netrc_system::places(), netrc_system::environment, netrc_system::accountHome);
  if (candidates.size() > 1) {
    for (const std::filesystem::path& candidate : candidates) {
      std::error_code ignored;
      if (std::filesystem::exists(candidate, ignored)) return candidate;
    }
  }
  return candidates.empty() ? std::filesystem::path{} : candidates.front();
}

bool othersMayRead(std::span<const AccessEntry> dacl) {
  using T = AccessEntry::Trustee;
  // The groups a member of each of the three is in: a user is an authenticated user, and
  // everyone; an authenticated user is in Everyone.
  constexpr struct {
    T group;
    bool inUsers, inAuthenticatedUsers;
  } kMembers[] = {{T::Users, true, true}, {T::AuthenticatedUsers, false, true}, {T::Everyone, false, false}};
  for (const auto& member : kMembers) {
    auto appliesTo = [&](T trustee) {
      return trustee == T::Everyone || (trustee == T::AuthenticatedUsers && member.inAuthenticatedUsers) ||
             (trustee == T::Users && member.inUsers);
    };
    for (const AccessEntry& entry : dacl) {
      if (entry.inheritOnly || !entry.read || !appliesTo(entry.trustee)) continue;
      if (entry.kind == AccessEntry::Kind::Allow) return true;
      break;  // denied to this member: the entries after it cannot grant it
    }
  }
  return false;
}

}  // namespace zel
