// ~/.netrc, read by the rules of curl and ftp: "machine NAME" or "default" opens an entry,
// "login" and "password" fill it, "account" is skipped, "macdef NAME" skips its lines up to
// the next empty line, a line that begins with # is a comment, and a token may be quoted
// ("a b", with \" \\ \n \r \t). Host names compare without regard to case, user names with.
#pragma once

#include "Credentials.h"

#include <filesystem>
#include <string_view>

namespace zel {

// The credentials of the first entry for host (or of a default entry met before one) that
// has a password and, when user is given, that login; none when no entry fits.
std::optional<Credentials> findInNetrc(std::string_view text, std::string_view host, std::string_view user = {});

struct NetrcLookup {
  enum class Status {
    Found,       // credentials holds the entry's login and password
    NoEntry,     // the file was read; no entry fits
    Absent,      // there is no such file
    Refused,     // group or others may read it: a password there is no secret, so it is not used
    Unreadable,  // it exists and cannot be read
  };
  Status status = Status::Absent;
  Credentials credentials;
};

// Looks host (and user, when given) up in the file; the file's permissions are those of the
// opened file itself, so that a file swapped meanwhile is not read unchecked.
NetrcLookup lookUpNetrc(const std::filesystem::path& file, std::string_view host, std::string_view user = {});

// $HOME/.netrc, or the home directory of the passwd entry when HOME is unset or empty.
std::filesystem::path netrcPath();

}  // namespace zel
