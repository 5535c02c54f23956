// ~/.netrc as a file in a home of its own, with the file modes of a POSIX system: found,
// refused when others can read it (and said so), absent.
#include "TempHome.h"
#include "client/auth/CredentialSources.h"
#include "client/auth/Netrc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace zeltest {
namespace {

// Runs the lookup on a real .netrc, written with chosen file modes into a temporary home, and
// checks the status, the credentials and the warnings that come back. The first test calls
// lookUpNetrc itself; the second goes through the source made by fromNetrc, which passes its
// warnings to a callback that collects them. In both, the home is set up before any lookup, and
// each lookup sees what the latest home.netrc call wrote.
TEST(Netrc, FileFoundRefusedWhenOthersCanReadAndAbsent) {
  TempHome home;
  EXPECT_EQ(zel::netrcPath(), home.path() / ".netrc");
  using S = zel::NetrcLookup::Status;
  // Has to come before the first home.netrc call: Absent means no file, while NoEntry below means
  // a file without a match.
  EXPECT_EQ(zel::lookUpNetrc(zel::netrcPath(), "k").status, S::Absent);

  const std::string text = "machine k login a password p\ndefault login d password q\n";
  // One read bit for the group (0640) or for others (0604) is enough to refuse the file; 0400
  // shows that the owner needs no write permission.
  const struct {
    mode_t mode;
    S status;
  } cases[] = {{0600, S::Found},   {0400, S::Found},   {0640, S::Refused},
               {0604, S::Refused}, {0644, S::Refused}, {0000, S::Unreadable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    if (c.status == S::Unreadable && ::geteuid() == 0) continue;  // root reads any file
    const auto found = zel::lookUpNetrc(home.netrc(text, c.mode), "k");
    EXPECT_EQ(found.status, c.status);
    if (c.status == S::Found) {
      EXPECT_EQ(found.credentials.user, "a");
      EXPECT_EQ(found.credentials.password, "p");
    } else {
      EXPECT_EQ(found.credentials.password, "");
    }
  }
  home.netrc(text, 0600);
  EXPECT_EQ(zel::lookUpNetrc(zel::netrcPath(), "elsewhere").credentials.user, "d");
  // The file is readable, but its logins are a and d, so neither the machine entry nor the default
  // serves this user.
  EXPECT_EQ(zel::lookUpNetrc(zel::netrcPath(), "k", "nobody").status, S::NoEntry);
}

TEST(Netrc, SourceWarnsAboutAFileOthersCanReadAndGivesNothing) {
  TempHome home;
  std::vector<std::string> warnings;
  const zel::CredentialSource source = zel::fromNetrc([&](const std::string& w) { warnings.push_back(w); });
  zel::Credentials out;
  // The target carries a port and the file names only the host, so ":3773" must come off before k
  // can match.
  const zel::CredentialRequest request{"k:3773", "zel", false, {}};
  EXPECT_EQ(source(request, out), zel::SourceAnswer::Unavailable) << "absent";
  EXPECT_TRUE(warnings.empty());

  home.netrc("machine k login a password p\n", 0644);
  EXPECT_EQ(source(request, out), zel::SourceAnswer::Unavailable);
  ASSERT_EQ(warnings.size(), 1u);
  const std::string file = (home.path() / ".netrc").string();
  EXPECT_EQ(warnings[0], file + " can be read by others than its owner, so it is not used (chmod 600 " + file + ")");
  // The password ends the file's only line, so "p\n" in the warning would mean that file content
  // had leaked into it.
  EXPECT_EQ(warnings[0].find("p\n"), std::string::npos);

  home.netrc("machine k login a password p\n", 0600);
  EXPECT_EQ(source(request, out), zel::SourceAnswer::Given);
  EXPECT_EQ(out.user, "a");
  EXPECT_EQ(out.password, "p");
  // The host of an IPv6 target, without its brackets.
  home.netrc("machine ::1 login six password p6\n", 0600);
  EXPECT_EQ(source({"[::1]:3773", "", false, {}}, out), zel::SourceAnswer::Given);
  EXPECT_EQ(out.user, "six");
}

}  // namespace
}  // namespace zeltest
