#include "Codeset.h"

#include "client/Errors.h"
#include "client/ValueText.h"
#include "client/XmlText.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <span>

namespace zel::front {
namespace {

constexpr std::array<std::string_view, 2> kUtf8Names{"UTF-8", "UTF8"};
// The names glibc and other C libraries give the 7-bit codeset of the C and POSIX locales.
constexpr std::array<std::string_view, 6> kAsciiNames{"ANSI_X3.4-1968", "ANSI_X3.4-1986", "ASCII",
                                                      "US-ASCII",       "ISO646-US",      "646"};

bool namedIn(std::string_view name, std::span<const std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equalsIgnoreCase(name, n); });
}

constexpr char kSubstitute = '?';

struct IconvCloser {
  void operator()(iconv_t cd) const noexcept { iconv_close(cd); }
};
using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Iconv open(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw ConversionError("No conversion from " + from + " to " + to);
  return Iconv(cd);
}

bool isAscii(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the well-formed UTF-8 character at the start of text; 0 when there is none.
std::size_t utf8CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return 1;
  const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return n != 0 && n <= text.size() && isValidUtf8(text.substr(0, n)) ? n : 0;
}

// UTF-8 kept as it is, each byte outside a well-formed character replaced.
std::string cleanUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t n = utf8CharacterLength(text);
    if (n == 0) {
      out += kSubstitute;
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

// Converts with iconv, substituting what does not convert. When the input is UTF-8, a
// well-formed character the target lacks is skipped whole; anything else one byte at a time.
std::string convert(const std::string& to, const std::string& from, std::string_view text, bool fromUtf8) {
  const Iconv cd = open(to, from);
  std::string out;
  out.reserve(text.size() * (fromUtf8 ? 1 : 2));
  char buffer[256];
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(cd.get(), &in, &inLeft, &o, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out += kSubstitute;
    const std::size_t skip = fromUtf8 ? std::max<std::size_t>(1, utf8CharacterLength({in, inLeft})) : 1;
    in += skip;
    inLeft -= skip;
  }
  return out;
}

}  // namespace

Codeset::Codeset() : Codeset(nl_langinfo(CODESET)) {}

Codeset::Codeset(std::string name)
    : name_(std::move(name)), utf8_(namedIn(name_, kUtf8Names) || namedIn(name_, kAsciiNames)) {}

std::string Codeset::toUtf8(std::string_view text) const {
  // ASCII reads the same in every codeset we meet, which spares loading a converter for the
  // common word.
  if (isAscii(text)) return std::string(text);
  if (utf8_) return cleanUtf8(text);
  return convert("UTF-8", name_, text, false);
}

std::string Codeset::fromUtf8(std::string_view text) const {
  if (isAscii(text)) return std::string(text);
  if (utf8_) return cleanUtf8(text);
  return convert(name_, "UTF-8", text, true);
}

std::string Codeset::clean(std::string_view text) const {
  if (isAscii(text)) return std::string(text);
  if (utf8_) return cleanUtf8(text);
  return fromUtf8(toUtf8(text));
}

}  // namespace zel::front
