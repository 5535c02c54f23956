// The simulator's HTTP Basic authentication: one user whose password is read from a file, so
// that it never stands on a command line (where every user of the machine can see it).
#pragma once

#include <string>
#include <string_view>

namespace zel::sim {

class BasicAuth {
 public:
  static constexpr std::string_view kRealm = "zel-kernel-sim";

  BasicAuth(std::string user, std::string password);

  // "NAME:PASSWORD-FILE": the password is the file's first line without its line end. Throws
  // cli::CommandLineError naming what is wrong: no NAME, a file that cannot be read, a file that
  // others than its owner may read, an empty password.
  static BasicAuth fromArgument(std::string_view argument);

  // True when the value of an Authorization header carries exactly these credentials.
  [[nodiscard]] bool accepts(std::string_view authorization) const;
  // The WWW-Authenticate value of a 401 answer.
  [[nodiscard]] static std::string challenge();

 private:
  // The password file's bytes, once it shows as a regular file that no one but its owner may
  // read; one file per platform (BasicAuthPosix.cpp, BasicAuthWindows.cpp). Throws
  // cli::CommandLineError.
  static std::string readPasswordFile(const std::string& file);

  std::string expected_;  // "user:password", as Basic credentials decode
};

}  // namespace zel::sim
