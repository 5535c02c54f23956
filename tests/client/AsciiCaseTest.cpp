// Letter case in ASCII only: the 26 letters change, every other byte stays, those of UTF-8 text
// among them.
#include "client/base/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

static_assert(zel::equalsIgnoreCase("NaN", "nan") && zel::asciiLower('Q') == 'q', "usable at compile time");

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  struct Case {
    std::string text, lowered, uppered;
  };
  const Case cases[] = {
      {"Content-Type", "content-type", "CONTENT-TYPE"},
      {"", "", ""},
      // The neighbours of both letter ranges: @ [ ` {.
      {"@AZ[", "@az[", "@AZ["},
      {"`az{", "`az{", "`AZ{"},
      {"0-9_~%25.:", "0-9_~%25.:", "0-9_~%25.:"},
      // "Ärger über é": the bytes of the non-ASCII letters stay as they are.
      {"\xC3\x84rger \xC3\xBC"
       "ber \xC3\xA9",
       "\xC3\x84rger \xC3\xBC"
       "ber \xC3\xA9",
       "\xC3\x84RGER \xC3\xBC"
       "BER \xC3\xA9"},
      {std::string("a\0B", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(zel::asciiLowered(c.text), c.lowered);
    std::string uppered(c.text);
    for (char& ch : uppered) ch = zel::asciiUpper(ch);
    EXPECT_EQ(uppered, c.uppered);
  }
}

TEST(AsciiCase, EqualIgnoringCaseOnlyWhereOnlyAsciiLettersDiffer) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Basic", "bASIC", true},
      {"true", "TRUE", true},
      {"", "", true},
      {"-INF", "-inf", true},
      {"true", "true ", false},
      {"true", "tru", false},
      {"a", "", false},
      // Bytes 0x20 apart that are no letters of one case: @ and `, [ and {, 0x10 and 0x30.
      {"@", "`", false},
      {"[", "{", false},
      {"\x10", "0", false},
      // Ä and ä in UTF-8 differ in one byte, by 0x20: no ASCII letters, so not equal.
      {"\xC3\x84", "\xC3\xA4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(zel::equalsIgnoreCase(c.a, c.b), c.equal);
    EXPECT_EQ(zel::equalsIgnoreCase(c.b, c.a), c.equal);
  }
}

}  // namespace
