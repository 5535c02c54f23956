// What the library asks of the system where the systems differ, as it behaves here: wiping a
// secret, the program's name at the head of a warning, and writing messages.
#include "Process.h"
#include "client/ConsoleText.h"
#include "client/CredentialSources.h"
#include "client/Credentials.h"
#include "client/ProgramName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using zeltest::runInChild;
using zeltest::RunOptions;

TEST(Wipe, OverwritesEveryByteAndEmptiesTheText) {
  std::array<char, 64> buffer;
  buffer.fill('s');
  zel::wipeMemory(buffer.data(), buffer.size() - 1);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end() - 1, [](char c) { return c == '\0'; }));
  EXPECT_EQ(buffer.back(), 's') << "a byte beyond the size was written";

  std::string secret(100, 'p');
  const char* data = secret.data();
  zel::wipe(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), data) << "the text moved: its old bytes were not overwritten where they were";
  EXPECT_TRUE(std::all_of(data, data + 100, [](char c) { return c == '\0'; }));
}

TEST(ProgramName, IsTheProgramFilesNameAndHeadsTheWarning) {
  EXPECT_EQ(zel::programName(), "zel_client_test");
  const auto r = runInChild([] {
    zel::warnOnStderr("~/.netrc cannot be read, so it is not used");
    return 0;
  });
  EXPECT_EQ(r.err, "zel_client_test: ~/.netrc cannot be read, so it is not used\n");
}

TEST(ConsoleText, BytesGoOutAsTheyAreAndAtOnce) {
  const auto r = runInChild([]() -> int {
    zel::writeText(stdout,
                   "K\xFC"
                   "che\n",
                   zel::TextEncoding::Locale);
    zel::writeText(stderr, "gr\xC3\xBC\xC3\x9F\n", zel::TextEncoding::Utf8);
    std::_Exit(0);  // no flush at exit: what was written is out already
  });
  EXPECT_EQ(r.out,
            "K\xFC"
            "che\n");
  EXPECT_EQ(r.err, "gr\xC3\xBC\xC3\x9F\n");
}

}  // namespace
