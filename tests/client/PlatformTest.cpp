// What the library asks of the system where the systems differ, as it behaves here: wiping a
// secret.
#include "client/Credentials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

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

}  // namespace
