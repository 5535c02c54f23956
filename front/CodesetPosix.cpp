// The locale's codeset on POSIX systems: its name from nl_langinfo, conversions with iconv.
#include "CharacterTable.h"
#include "Codeset.h"
#include "client/base/Errors.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace zel::front::codeset_system {
namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const noexcept { iconv_close(cd); }
};
using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Iconv open(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw ConversionError("No conversion from " + from + " to " + to);
  return Iconv(cd);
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

std::string currentName() { return nl_langinfo(CODESET); }

std::string toUtf8(const std::string& codeset, std::string_view text) { return convert("UTF-8", codeset, text, false); }

std::string fromUtf8(const std::string& codeset, std::string_view text) {
  return convert(codeset, "UTF-8", text, true);
}

}  // namespace zel::front::codeset_system
