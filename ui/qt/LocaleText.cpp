/*
 * Turns locale-encoded bytes into a QString: UTF-8 and ASCII codesets go straight to Qt, other
 * codesets go through iconv first. The codeset is read once and kept, so the locale must be set
 * before the first call.
 */
#include "LocaleText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <string>

namespace zel::ui {
namespace {

const std::string& localeCodeset() {
  static const std::string codeset = nl_langinfo(CODESET);
  return codeset;
}

bool readsAsUtf8(const std::string& codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII";
}

std::string toUtf8(std::string_view text, const std::string& codeset) {
  const iconv_t converter = iconv_open("UTF-8", codeset.c_str());
  // A codeset that iconv does not know leaves the bytes as they are, and localeText then reads
  // them as UTF-8.
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return std::string(text);
  }
  std::string utf8;
  std::string in(text);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    utf8.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means that the 256-byte buffer is full; what it holds is already appended, so the
    // loop goes on with the rest of the input.
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // An unknown or cut-off byte: show the replacement character and go on after it.
      utf8 += "\xEF\xBF\xBD";
      ++inPtr;
      --inLeft;
    }
  }
  iconv_close(converter);
  return utf8;
}

}  // namespace

void rememberLocaleCodeset() { static_cast<void>(localeCodeset()); }

QString localeText(std::string_view text) {
  const std::string& codeset = localeCodeset();
  if (readsAsUtf8(codeset)) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  const std::string utf8 = toUtf8(text, codeset);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace zel::ui
