#include "front/Codeset.h"
#include "front/Options.h"
#include "front/UFunctions.h"

#include "client/base/Errors.h"

#include "Environment.h"

#include <gtest/gtest.h>

#include <string_view>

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

// The conversion goes through a buffer of its own: a word longer than it converts whole, each
// way, with no "?" where the buffer filled.
TEST(Codeset, AWordLongerThanTheConversionBufferConvertsWhole) {
  const Codeset latin1("ISO-8859-1");
  std::string latin, utf8;
  for (int i = 0; i < 300; ++i) {  // "ü" in each
    latin += '\xFC';
    utf8 += "\xC3\xBC";
  }
  EXPECT_EQ(latin1.toUtf8(latin), utf8);
  EXPECT_EQ(latin1.fromUtf8(utf8), latin);
}

TEST(Codeset, AsciiLocaleReadsAndWritesUtf8) {
  for (const char* name : {"ANSI_X3.4-1968", "ASCII", "us-ascii"}) {  // the C locale's codeset, and others' names
    const Codeset ascii(name);
    EXPECT_TRUE(ascii.isUtf8()) << name;
    EXPECT_EQ(ascii.fromUtf8("gr\xC3\xBC\xC3\x9F"), "gr\xC3\xBC\xC3\x9F") << name;
    EXPECT_EQ(ascii.toUtf8("K\xC3\xBC"
                           "che"),
              "K\xC3\xBC"
              "che")
        << name;
  }
}

// The substitution rule: one "?" per well-formed character the target lacks, one "?" per byte
// that is no part of a well-formed character. Nothing is refused.
TEST(Codeset, WhatCannotBeConvertedBecomesTheSubstitute) {
  enum Way { ToUtf8, FromUtf8, Clean };
  struct Case {
    const char* codeset;
    Way way;
    const char* in;
    const char* out;
  } cases[] = {
      // A Latin-1 byte in a UTF-8 or ASCII locale is no UTF-8: one "?".
      {"UTF-8", ToUtf8,
       "K\xFC"
       "che",
       "K?che"},
      {"ANSI_X3.4-1968", ToUtf8,
       "Gr\xFC\xDF"
       "e",
       "Gr??e"},
      {"ANSI_X3.4-1968", Clean,
       "K\xFC"
       "che",
       "K?che"},
      {"UTF-8", FromUtf8, "bad\xFFz", "bad?z"},
      // Broken sequences count byte by byte: cut short, overlong, an encoded surrogate.
      {"UTF-8", Clean, "x\xE2\x82", "x??"},
      {"UTF-8", Clean, "\xC0\x80!", "?\?!"},
      {"UTF-8", Clean, "\xED\xA0\x80", "???"},
      {"UTF-8", Clean, "\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
      // A character the codeset lacks is one "?", however many bytes it has in UTF-8.
      {"ISO-8859-1", FromUtf8, "5 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80!", "5 ? ? ?!"},
      {"ISO-8859-1", FromUtf8, "a\xFF\xC3\xBC\xE2\x82", "a?\xFC??"},
      {"ISO-8859-1", ToUtf8, "\xFC\xFF", "\xC3\xBC\xC3\xBF"},  // every byte is a character here
      {"ISO-8859-1", Clean,
       "K\xFC"
       "che",
       "K\xFC"
       "che"},
      // Bytes a single-byte codeset leaves undefined.
      {"ISO-8859-7", ToUtf8, "a\xAE\xE1", "a?\xCE\xB1"},
      {"ISO-8859-7", Clean, "a\xAE\xE1", "a?\xE1"},
      {"CP1252", ToUtf8, "\x81\x80", "?\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    // Windows' own table gives the bytes 1252 leaves undefined the C1 controls' code points.
    if (zeltest::systemIsWindows() && std::string_view(c.codeset) == "CP1252") continue;
    const Codeset codeset(c.codeset);
    const std::string out = c.way == ToUtf8     ? codeset.toUtf8(c.in)
                            : c.way == FromUtf8 ? codeset.fromUtf8(c.in)
                                                : codeset.clean(c.in);
    EXPECT_EQ(out, c.out) << c.codeset << " case " << (&c - cases);
  }
}

TEST(Codeset, Utf8PassesThrough) {
  const Codeset utf8("UTF-8");
  EXPECT_TRUE(utf8.isUtf8());
  EXPECT_EQ(utf8.fromUtf8("K\xC3\xBC"), "K\xC3\xBC");
  EXPECT_EQ(utf8.fromUtf8("bad\xFFz"), "bad?z");  // a broken sequence from a peer is not passed on
}
