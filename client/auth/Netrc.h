// ~/.netrc, read by the rules of curl and ftp: "machine NAME" or "default" opens an entry,
// "login" and "password" fill it, "account" is skipped, "macdef NAME" skips its lines up to
// the next empty line, a line that begins with # is a comment, and a token may be quoted
// ("a b", with \" \\ \n \r \t). Host names compare without regard to case, user names with.
#pragma once

#include "Credentials.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// The credentials of the first entry for host (or of a default entry met before one) that
// has a password and, when user is given, that login; none when no entry fits.
std::optional<Credentials> findInNetrc(std::string_view text, std::string_view host, std::string_view user = {});

struct NetrcLookup {
  enum class Status {
    Found,       // credentials holds the entry's login and password
    NoEntry,     // the file was read; no entry fits
    Absent,      // there is no such file
    Refused,     // others than its owner may read it: a password there is no secret, so it is not used
    Unreadable,  // it exists and cannot be read
  };
  Status status = Status::Absent;
  Credentials credentials;
};

// Looks host (and user, when given) up in the file; the file's permissions are those of the
// opened file itself, so that a file swapped meanwhile is not read unchecked.
NetrcLookup lookUpNetrc(const std::filesystem::path& file, std::string_view host, std::string_view user = {});

// The file to use: the first of netrcCandidates() for this system that exists, else the first
// of them; empty when there is no home directory to look in.
std::filesystem::path netrcPath();

// Where a system looks for the file: the environment variables that name a home directory, in
// order, and the file names looked for in each, in order.
struct NetrcPlaces {
  std::span<const char* const> homeVariables;
  std::span<const char* const> fileNames;
};
// $HOME/.netrc; the account's home directory when HOME is unset or empty.
extern const NetrcPlaces kPosixNetrcPlaces;
// As curl looks on Windows: %HOME%, then %USERPROFILE%, each with _netrc before .netrc.
extern const NetrcPlaces kWindowsNetrcPlaces;

// A variable's value as a path; empty when it is unset or empty.
using EnvironmentPath = std::function<std::filesystem::path(const char* name)>;
// The candidates in order: each file name in each home directory that a variable names (a
// directory named twice is looked in once); when no variable names one, in accountHome()'s
// directory, asked only then (none when it gives an empty path).
std::vector<std::filesystem::path> netrcCandidates(const NetrcPlaces& places, const EnvironmentPath& environment,
                                                   const std::function<std::filesystem::path()>& accountHome);

// One entry of a Windows access control list, as far as reading the file is concerned.
struct AccessEntry {
  enum class Kind { Allow, Deny };
  enum class Trustee { Everyone, AuthenticatedUsers, Users, Other };
  Kind kind = Kind::Allow;
  Trustee trustee = Trustee::Other;
  bool read = false;         // its rights include reading the file's data
  bool inheritOnly = false;  // it is there for what the folder's children inherit, not for this object
};
// Whether a member of Everyone (S-1-1-0), Authenticated Users (S-1-5-11) or Users
// (S-1-5-32-545) may read a file with this list, the entries taken in order as the system does
// (the first that speaks of reading to one of the groups such a member is in decides). A file
// without a list at all (a null DACL) is open to everyone: one entry that allows Everyone all.
bool othersMayRead(std::span<const AccessEntry> dacl);

// What the system has for the steps above (NetrcPosix.cpp, NetrcWindows.cpp).
namespace netrc_system {
// This system's places, and a variable's value as a path.
const NetrcPlaces& places();
std::filesystem::path environment(const char* name);
// The account's home directory, asked when no variable names one; empty when there is none.
std::filesystem::path accountHome();
// Reads the whole file into text when it is a regular file that only its owner may read;
// Found when it was read, else Absent, Refused or Unreadable.
NetrcLookup::Status readPrivateFile(const std::filesystem::path& file, std::string& text);
// How the user makes the file private again, for the message that says it is not used.
std::string remedy(const std::filesystem::path& file);
}  // namespace netrc_system

}  // namespace zel
