// ~/.netrc by curl's rules, where each system looks for it, who may read it by a Windows access
// list, and the order in which credential sources are asked: the rules every system shares.
// The file itself with POSIX file modes is NetrcFilePosixTest.cpp's.
#include "client/auth/CredentialSources.h"
#include "client/auth/Netrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeltest {
namespace {

// Checks the netrc rules and the order of credential sources without a real file, environment or
// access list. Each test runs a table of cases through one function: findInNetrc gets the text
// itself, netrcCandidates gets lambdas in place of the system's lookups, othersMayRead gets plain
// access entries, and promptFrom gets sources that log their calls. Where a result is optional,
// std::nullopt in the table means that nothing may come back. Cases do not depend on each other,
// since what one records is reset before the next.
struct NetrcCase {
  const char* what;
  std::string text;
  std::string host;
  std::string user;  // given beforehand; empty: any
  // User and password, in that order. An entry without a login still counts when no user was asked
  // for, and then gives {"", "p"}.
  std::optional<std::pair<std::string, std::string>> expected;
};

// Host names and keywords match in any case, user names only exactly. A given user also filters
// the entries: with b asked for, the first entry for k (login a) is passed over and the second
// gives {"b", "2"}.
TEST(Netrc, FindsTheEntryByCurlsRules) {
  using P = std::pair<std::string, std::string>;
  // The texts are escaped once for C++ and once for netrc: "x\\ty" reaches the parser as a
  // backslash and a t, which it turns into a tab. A macro runs to the next empty line, so login x
  // inside it is not seen and the entry after that line answers; without an empty line the macro
  // takes in the rest of the file.
  const NetrcCase cases[] = {
      {"machine entry", "machine kernel.lan login admin password s3cret\n", "kernel.lan", "", P{"admin", "s3cret"}},
      {"host in another case", "machine Kernel.LAN login admin password pw", "kernel.lan", "", P{"admin", "pw"}},
      {"keywords in another case", "MACHINE k LOGIN a PASSWORD p", "k", "", P{"a", "p"}},
      {"tokens over several lines", "machine k\n  login a\n\tpassword p\n", "k", "", P{"a", "p"}},
      {"the first matching entry", "machine k login a password 1\nmachine k login b password 2\n", "k", "",
       P{"a", "1"}},
      {"another host's entry is not used", "machine other login a password p\n", "k", "", std::nullopt},
      {"the default entry", "machine other login a password p\ndefault login d password q\n", "k", "", P{"d", "q"}},
      {"a machine entry before the default", "machine k login a password p\ndefault login d password q\n", "k", "",
       P{"a", "p"}},
      {"quoted tokens", "machine k login \"my user\" password \"a \\\"b\\\" \\\\c\"\n", "k", "",
       P{"my user", "a \"b\" \\c"}},
      {"an escaped tab in a quoted token", "machine k login a password \"x\\ty\"", "k", "", P{"a", "x\ty"}},
      {"account skipped", "machine k login a account acct password p", "k", "", P{"a", "p"}},
      {"comment line", "# machine k login x password y\nmachine k login a password p", "k", "", P{"a", "p"}},
      {"a macro's lines skipped up to the empty line",
       "macdef init\nmachine k login x password y\n\nmachine k login a password p\n", "k", "", P{"a", "p"}},
      {"a macro that ends the file hides what follows it", "macdef init\nmachine k login x password y\n", "k", "",
       std::nullopt},
      {"an entry without a password", "machine k login a\n", "k", "", std::nullopt},
      {"the given user's entry", "machine k login a password 1\nmachine k login b password 2\n", "k", "b", P{"b", "2"}},
      {"user names compare with case", "machine k login Bob password 1\n", "k", "bob", std::nullopt},
      {"a given user and an entry without login", "machine k password p\n", "k", "bob", std::nullopt},
      {"no user asked, no login given", "machine k password p\n", "k", "", P{"", "p"}},
      {"the default for a given user", "default login bob password q\n", "k", "bob", P{"bob", "q"}},
      {"CRLF line ends", "machine k\r\nlogin a\r\npassword p\r\n", "k", "", P{"a", "p"}},
      {"CRLF line ends: the blank line ends a macro",
       "macdef init\r\nmachine k login x password y\r\n\r\nmachine k login a password p\r\n", "k", "", P{"a", "p"}},
      {"empty file", "", "k", "", std::nullopt},
      {"a machine keyword without a name", "machine", "k", "", std::nullopt},
  };
  for (const NetrcCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = zel::findInNetrc(c.text, c.host, c.user);
    // ASSERT rather than EXPECT, because the lines below dereference c.expected whenever something
    // was found. A mismatch therefore ends the whole test, and the cases after it do not run.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
      EXPECT_EQ(found->user, c.expected->first);
      EXPECT_EQ(found->password, c.expected->second);
    }
  }
}

// Where the file is looked for, as a function of the environment: POSIX systems take $HOME (the
// account's home directory without it), Windows %HOME% then %USERPROFILE%, _netrc before
// .netrc in each.
TEST(Netrc, CandidatesByEachSystemsPlaces) {
  using Paths = std::vector<std::filesystem::path>;
  const struct {
    const char* what;
    // The system's rules are passed in as data, so the Windows places are tested on POSIX and the
    // other way round.
    const zel::NetrcPlaces* places;
    std::map<std::string, std::string> environment;
    // What the account lookup answers. It differs from the variables' directories, so a wrong use
    // of it, such as "/never" in a Windows case, shows up among the paths.
    std::string accountHome;
    // Compared as a sequence: the order is the order of preference, and a directory named by both
    // variables may appear only once.
    Paths expected;
  } cases[] = {
      {"POSIX: HOME",
       &zel::kPosixNetrcPlaces,
       {{"HOME", "/home/ann"}, {"USERPROFILE", "/u/ann"}},
       "/etc/ann",
       Paths{"/home/ann/.netrc"}},
      {"POSIX: HOME empty, the account's",
       &zel::kPosixNetrcPlaces,
       {{"HOME", ""}},
       "/etc/ann",
       Paths{"/etc/ann/.netrc"}},
      {"POSIX: nothing at all", &zel::kPosixNetrcPlaces, {}, "", Paths{}},
      {"Windows: both, _netrc first in each",
       &zel::kWindowsNetrcPlaces,
       {{"HOME", "/h"}, {"USERPROFILE", "/u"}},
       "/never",
       Paths{"/h/_netrc", "/h/.netrc", "/u/_netrc", "/u/.netrc"}},
      {"Windows: USERPROFILE alone",
       &zel::kWindowsNetrcPlaces,
       {{"USERPROFILE", "/u"}},
       "",
       Paths{"/u/_netrc", "/u/.netrc"}},
      {"Windows: an empty HOME is unset",
       &zel::kWindowsNetrcPlaces,
       {{"HOME", ""}, {"USERPROFILE", "/u"}},
       "",
       Paths{"/u/_netrc", "/u/.netrc"}},
      {"Windows: one directory named twice",
       &zel::kWindowsNetrcPlaces,
       {{"HOME", "/u"}, {"USERPROFILE", "/u"}},
       "",
       Paths{"/u/_netrc", "/u/.netrc"}},
      {"Windows: neither", &zel::kWindowsNetrcPlaces, {}, "", Paths{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool accountAsked = false;
    // Takes the places and two callbacks, one for a variable by name and one for the account's
    // home, so the process's own environment plays no part.
    const Paths found = zel::netrcCandidates(
        *c.places,
        [&](const char* name) {
          const auto value = c.environment.find(name);
          // An unset variable gives an empty path, just as one set to "" does, so both must lead
          // on to the next place.
          return value == c.environment.end() ? std::filesystem::path{} : std::filesystem::path(value->second);
        },
        [&] {
          // Notes the call itself, because an account lookup that was made needlessly could leave
          // the paths unchanged.
          accountAsked = true;
          return std::filesystem::path(c.accountHome);
        });
    EXPECT_EQ(found, c.expected);
    // The account's directory only when no variable names a home.
    const bool variableGivesHome = std::any_of(c.environment.begin(), c.environment.end(), [&](const auto& e) {
      // A variable counts only if it has a value and the places list it. With HOME="" on POSIX
      // none counts, so the account must be asked.
      return !e.second.empty() && std::find(c.places->homeVariables.begin(), c.places->homeVariables.end(),
                                            std::string_view(e.first)) != c.places->homeVariables.end();
    });
    // This holds for Windows as well: with neither variable set the account is asked, and its
    // empty answer adds no path.
    EXPECT_EQ(accountAsked, !variableGivesHome);
  }
}

// Who may read a file by its Windows access list: an entry for Everyone, Authenticated Users
// or Users that allows reading, unless an entry before it denies reading to that member.
TEST(Netrc, OthersMayReadByTheAccessList) {
  using E = zel::AccessEntry;
  using K = E::Kind;
  using T = E::Trustee;
  // The third value says whether the entry covers reading, the fourth whether it applies to
  // children only and so not to the file itself. Other is a trustee outside the three broad
  // groups; allowing it to read does not open the file to others.
  const E ownerFull{K::Allow, T::Other, true, false};
  const struct {
    const char* what;
    // Order matters. Deny Everyone, then allow Users gives false, since every user is already
    // denied. Deny Users, then allow Authenticated Users gives true, since an account can be
    // authenticated without belonging to Users. An empty list lets nobody in, whereas a file with
    // no list is represented by one entry that allows Everyone.
    std::vector<E> dacl;
    bool othersMayRead;
  } cases[] = {
      {"the owner and SYSTEM only", {ownerFull, {K::Allow, T::Other, true, false}}, false},
      {"an empty list", {}, false},
      {"Everyone may read", {ownerFull, {K::Allow, T::Everyone, true, false}}, true},
      {"Authenticated Users may read", {ownerFull, {K::Allow, T::AuthenticatedUsers, true, false}}, true},
      {"Users may read", {{K::Allow, T::Users, true, false}, ownerFull}, true},
      {"Users may do something else", {ownerFull, {K::Allow, T::Users, false, false}}, false},
      {"inherited by children only", {ownerFull, {K::Allow, T::Everyone, true, true}}, false},
      {"denied to Everyone before Users are allowed",
       {{K::Deny, T::Everyone, true, false}, {K::Allow, T::Users, true, false}},
       false},
      {"denied to Users, Authenticated Users allowed",
       {{K::Deny, T::Users, true, false}, {K::Allow, T::AuthenticatedUsers, true, false}},
       true},
      {"denied to Users, Everyone allowed",
       {{K::Deny, T::Users, true, false}, {K::Allow, T::Everyone, true, false}},
       true},
      {"allowed to Users before a denial",
       {{K::Allow, T::Users, true, false}, {K::Deny, T::Everyone, true, false}},
       true},
      {"a denial of something else first",
       {{K::Deny, T::Everyone, false, false}, {K::Allow, T::Everyone, true, false}},
       true},
      {"a denial for children only first",
       {{K::Deny, T::Everyone, true, true}, {K::Allow, T::Users, true, false}},
       true},
      {"no list at all: everyone may", {{K::Allow, T::Everyone, true, false}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(zel::othersMayRead(c.dacl), c.othersMayRead) << c.what;
}

// Each source in turn until one gives or declines; the given user reaches the server's
// sources only.
TEST(CredentialSources, AskedInOrderUntilOneGivesOrDeclines) {
  // Shared by all the sources, which hold it by reference, so it is declared before them and
  // outlives them.
  std::string log;
  auto source = [&](char name, zel::SourceAnswer answer) {
    // The name and the answer are captured by value because the returned lambda is called after
    // source() has ended.
    return [&log, name, answer](const zel::CredentialRequest& r, zel::Credentials& out) {
      log += name;
      log += '(' + std::string(r.user) + ')';
      // Only a giving source fills in the credentials, and it uses its own letter as the user, so
      // the result tells which source answered.
      if (answer == zel::SourceAnswer::Given) out = {std::string(1, name), "pw"};
      return answer;
    };
  };
  using A = zel::SourceAnswer;
  const struct {
    // One source per answer, named a, b, c by position.
    std::vector<A> answers;
    bool proxy;
    // Each source asked, with the user it was shown. In the first case c would give too, but
    // "a(bob)b(bob)" proves that it was not reached after b gave. For a proxy, "a()" shows that
    // bob was held back.
    const char* expectLog;
    std::optional<std::string> expectUser;
  } cases[] = {
      {{A::Unavailable, A::Given, A::Given}, false, "a(bob)b(bob)", "b"},
      {{A::Unavailable, A::Declined, A::Given}, false, "a(bob)b(bob)", std::nullopt},
      {{A::Unavailable, A::Unavailable}, false, "a(bob)b(bob)", std::nullopt},
      {{A::Given}, true, "a()", "a"},
      {{}, false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expectLog);
    log.clear();
    std::vector<zel::CredentialSource> sources;
    for (std::size_t i = 0; i < c.answers.size(); ++i)
      sources.push_back(source(static_cast<char>('a' + i), c.answers[i]));
    // promptFrom returns a callable, which is called at once. It takes over the sources, so the
    // vector is built anew for each case.
    const auto given = zel::promptFrom(std::move(sources), "bob")("k:1", "", c.proxy);
    EXPECT_EQ(log, c.expectLog);
    ASSERT_EQ(given.has_value(), c.expectUser.has_value());
    if (given) {
      EXPECT_EQ(given->user, *c.expectUser);
    }
  }
}

}  // namespace
}  // namespace zeltest
