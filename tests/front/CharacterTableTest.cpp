// The substitution rule for codesets the system converts a stretch at a time (the Windows code
// pages), checked here against codesets iconv knows: a table that converts with iconv, run
// through the same conversions, must give what the locale's conversion gives, byte for byte.
#include "front/CharacterTable.h"
#include "front/Codeset.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <functional>
#include <string>

using namespace zel::front;

namespace {

// A codeset as iconv converts it, refusing any stretch with a byte or character it cannot
// convert, as the system's tables do.
class IconvTable final : public CharacterTable {
 public:
  IconvTable(std::string name, std::function<std::size_t(unsigned char)> length)
      : name_(std::move(name)), length_(std::move(length)) {}

  [[nodiscard]] std::size_t characterLength(std::string_view text) const override {
    return length_(static_cast<unsigned char>(text.front()));
  }
  bool decode(std::string_view text, std::string& utf8) const override {
    ++calls;
    return convert("UTF-8", name_, text, utf8);
  }
  bool encode(std::string_view utf8, std::string& out) const override {
    ++calls;
    return convert(name_, "UTF-8", utf8, out);
  }

  mutable int calls = 0;

 private:
  static bool convert(const std::string& to, const std::string& from, std::string_view text, std::string& out) {
    const iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for " + from + " to " + to);
    std::string converted(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = converted.data();
    std::size_t outLeft = converted.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    converted.resize(converted.size() - outLeft);
    out = converted;
    return true;
  }

  std::string name_;
  std::function<std::size_t(unsigned char)> length_;
};

std::size_t singleByte(unsigned char) { return 1; }
// Shift_JIS: a lead byte in 0x81 to 0x9F or 0xE0 to 0xFC starts a character of two bytes.
std::size_t shiftJis(unsigned char lead) {
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

enum Way { ToUtf8, FromUtf8 };

struct Case {
  const char* codeset;
  std::size_t (*length)(unsigned char);
  Way way;
  std::string in;
  std::string out;
};

TEST(CharacterTable, SubstitutesAsTheLocalesConversionDoes) {
  const Case cases[] = {
      // A character the codeset lacks is one "?", however many bytes it has in UTF-8.
      {"ISO-8859-1", singleByte, FromUtf8, "5 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80!", "5 ? ? ?!"},
      {"ISO-8859-1", singleByte, FromUtf8,
       "K\xC3\xBC"
       "che",
       "K\xFC"
       "che"},
      // A byte outside any well-formed UTF-8 character is one "?"; a cut sequence, one per byte.
      {"ISO-8859-1", singleByte, FromUtf8, "a\xFF\xC3\xBC\xE2\x82", "a?\xFC??"},
      {"ISO-8859-1", singleByte, FromUtf8, "\xC0\x80\xED\xA0\x80", "?????"},
      {"ISO-8859-1", singleByte, ToUtf8, "\xFC\xFF", "\xC3\xBC\xC3\xBF"},
      // Bytes a single-byte codeset leaves undefined.
      {"ISO-8859-7", singleByte, ToUtf8, "a\xAE\xE1", "a?\xCE\xB1"},
      {"CP1252", singleByte, ToUtf8, "\x81\x80", "?\xE2\x82\xAC"},
      {"CP1252", singleByte, FromUtf8, "\xE2\x82\xAC \xC5\x8D", "\x80 ?"},
      // Double-byte characters: whole, cut short at the end, a lead byte with no valid trail.
      {"SHIFT_JIS", shiftJis, ToUtf8, "a\x82\xA0z", "a\xE3\x81\x82z"},
      {"SHIFT_JIS", shiftJis, ToUtf8, "a\x82", "a?"},
      {"SHIFT_JIS", shiftJis, ToUtf8, "\x82\x20x", "? x"},
      {"SHIFT_JIS", shiftJis, FromUtf8, "\xE3\x81\x82\xED\x95\x9C!", "\x82\xA0?!"},
      {"SHIFT_JIS", shiftJis, FromUtf8, "\xE3\x81\x82\xE3\x81", "\x82\xA0??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " case " + std::to_string(&c - cases));
    const IconvTable table(c.codeset, c.length);
    const Codeset locale(c.codeset);
    if (c.way == ToUtf8) {
      EXPECT_EQ(decodeSubstituting(table, c.in), c.out);
      EXPECT_EQ(locale.toUtf8(c.in), c.out);
    } else {
      EXPECT_EQ(encodeSubstituting(table, c.in), c.out);
      EXPECT_EQ(locale.fromUtf8(c.in), c.out);
    }
  }
}

// A text that converts whole is converted in one call, not one character at a time.
TEST(CharacterTable, AConvertibleTextIsOneCall) {
  const IconvTable table("ISO-8859-1", singleByte);
  std::string latin, utf8;
  for (int i = 0; i < 300; ++i) {
    latin += '\xFC';
    utf8 += "\xC3\xBC";
  }
  EXPECT_EQ(decodeSubstituting(table, latin), utf8);
  EXPECT_EQ(encodeSubstituting(table, utf8), latin);
  EXPECT_EQ(table.calls, 2);
}

TEST(CharacterTable, Utf8CharacterLength) {
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"a", 1},         {"\xC3\xBC", 2}, {"\xE2\x82\xAC", 3}, {"\xF0\x9F\x98\x80", 4}, {"\xC3", 0},
      {"\x80", 0},      {"\xC0\x80", 0}, {"\xED\xA0\x80", 0}, {"\xF4\x90\x80\x80", 0}, {"\xE2\x82x", 0},
      {"\xC3\xBCz", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8CharacterLength(c.text), c.length) << testing::PrintToString(c.text);
}

}  // namespace
