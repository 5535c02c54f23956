#include "front/Codeset.h"
#include "front/Options.h"
#include "front/UFunctions.h"

#include "client/Errors.h"

#include <gtest/gtest.h>

using namespace zel::front;

TEST(CharInList, ComparesWithOrWithoutCase) {
  EXPECT_TRUE(CharInList('b', "abc", true));
  EXPECT_FALSE(CharInList('B', "abc", true));
  EXPECT_TRUE(CharInList('B', "abc", false));
  EXPECT_FALSE(CharInList('x', "", false));  // an empty list holds nothing
}

TEST(IsNumeric, OnlyDecimalDigits) {
  EXPECT_TRUE(IsNumeric("0123456789"));
  EXPECT_TRUE(IsNumeric(""));
  EXPECT_FALSE(IsNumeric("1234a"));
  EXPECT_FALSE(IsNumeric("12 45"));
  EXPECT_FALSE(IsNumeric("-1234"));
}

TEST(Options, MatchInAnyCaseAndNothingElse) {
  struct Case {
    const char* word;
    Option option;
    bool matches;
  } cases[] = {
      {"-DEBUG", Option::Debug, true}, {"-debug", Option::Debug, true}, {"-Debug", Option::Debug, true},
      {"-d", Option::Debug, true},     {"/D", Option::Debug, false},    {"--debug", Option::Debug, false},
      {"-DEB", Option::Debug, false},  {"-D=1", Option::Debug, false},  {"-q", Option::Quiet, true},
      {"-host", Option::Host, true},   {"-P", Option::Port, true},      {"-port", Option::Port, true},
      {"-r", Option::Run, true},       {"-Set", Option::Set, true},     {"-S", Option::Run, false},
      {"", Option::Debug, false},      {"-\xC4", Option::Debug, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOption(c.word, c.option), c.matches) << c.word;
}

TEST(Codeset, Latin1RoundTripAndSubstitute) {
  const Codeset latin1("ISO-8859-1");
  EXPECT_EQ(latin1.toUtf8("K\xFC"
                          "che"),
            "K\xC3\xBC"
            "che");
  EXPECT_EQ(latin1.fromUtf8("K\xC3\xBC"
                            "che"),
            "K\xFC"
            "che");
  // The euro sign and a CJK character are not in ISO-8859-1: each becomes one "?".
  EXPECT_EQ(latin1.fromUtf8("5 \xE2\x82\xAC \xE4\xB8\xAD!"), "5 ? ?!");
}

TEST(Codeset, AsciiLocaleSubstitutesEverythingBeyond) {
  const Codeset ascii("ANSI_X3.4-1968");  // the codeset of the C locale
  EXPECT_EQ(ascii.fromUtf8("gr\xC3\xBC\xC3\x9F"), "gr??");
  EXPECT_THROW((void)ascii.toUtf8("\xFC"), zel::ConversionError);
}

TEST(Codeset, Utf8PassesThrough) {
  const Codeset utf8("UTF-8");
  EXPECT_TRUE(utf8.isUtf8());
  EXPECT_EQ(utf8.fromUtf8("K\xC3\xBC"), "K\xC3\xBC");
  EXPECT_EQ(utf8.fromUtf8("bad\xFFz"), "bad?z");  // a broken sequence from a peer is not passed on
}
