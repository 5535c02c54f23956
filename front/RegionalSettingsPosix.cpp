// Regional settings on POSIX systems: the locale the environment names (LANG, LC_*).
#include "RegionalSettings.h"

#include <clocale>

namespace zel::front {

void adoptRegionalSettings() {
  // Only what the run uses: the codeset, the decimal separator, the language of error texts.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_NUMERIC, "");
  std::setlocale(LC_MESSAGES, "");
}

char decimalSeparator() {
  const lconv* conv = std::localeconv();
  return conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0' ? conv->decimal_point[0]
                                                                                             : '.';
}

}  // namespace zel::front
