#include "Codeset.h"

#include "client/Errors.h"
#include "client/XmlText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <algorithm>
#include <memory>

namespace zel::front {
namespace {

bool namesUtf8(std::string_view n) { return n == "UTF-8" || n == "utf-8" || n == "UTF8" || n == "utf8"; }

struct IconvCloser {
  void operator()(iconv_t cd) const noexcept { iconv_close(cd); }
};
using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Iconv open(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw ConversionError("No conversion from " + from + " to " + to);
  return Iconv(cd);
}

// Length of the UTF-8 sequence starting with byte b (1 for a stray byte).
std::size_t sequenceLength(unsigned char b) {
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

bool isAscii(std::string_view text) noexcept {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

Codeset::Codeset() : Codeset(nl_langinfo(CODESET)) {}

Codeset::Codeset(std::string name) : name_(std::move(name)), utf8_(namesUtf8(name_)) {}

std::string Codeset::toUtf8(std::string_view text) const {
  // UTF-8 is checked when the request is written; ASCII reads the same in every codeset we
  // meet, which spares loading a converter for the common word.
  if (utf8_ || isAscii(text)) return std::string(text);
  const Iconv cd = open("UTF-8", name_);
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  if (iconv(cd.get(), &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1))
    throw ConversionError("'" + std::string(text) + "' holds characters that " + name_ + " does not define");
  out.resize(out.size() - outLeft);
  return out;
}

std::string Codeset::fromUtf8(std::string_view text) const {
  if (isAscii(text)) return std::string(text);
  if (utf8_) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = std::min(text.size() - i, sequenceLength(static_cast<unsigned char>(text[i])));
      if (n > 1 && isValidUtf8(text.substr(i, n))) {
        out.append(text.substr(i, n));
        i += n;
      } else if (n == 1 && static_cast<unsigned char>(text[i]) < 0x80) {
        out += text[i++];
      } else {
        out += '?';
        ++i;
      }
    }
    return out;
  }
  const Iconv cd = open(name_, "UTF-8");
  std::string out;
  out.reserve(text.size());
  char buffer[256];
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(cd.get(), &in, &inLeft, &o, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A character the codeset lacks (or a broken sequence): the substitute, then go on.
      out += '?';
      const std::size_t skip = std::min(inLeft, sequenceLength(static_cast<unsigned char>(*in)));
      in += skip;
      inLeft -= skip;
    }
  }
  return out;
}

}  // namespace zel::front
