// The C library's locale set to one that writes numbers with a decimal comma, for the tests
// that the codec ignores it. Its name differs by system (glibc's "de_DE.UTF-8", the Windows C
// runtime's "de-DE" or "German_Germany.1252").
#pragma once

#include <clocale>
#include <initializer_list>

namespace zeltest {

// The name of the locale now set; nullptr (and the "C" locale) when none is installed.
inline const char* setCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de-DE", "German_Germany.1252"})
    if (std::setlocale(LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',') return name;
  std::setlocale(LC_ALL, "C");
  return nullptr;
}

}  // namespace zeltest
