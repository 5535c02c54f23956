// Regional settings on Windows: the user's own, asked of the system where they are used.
#include "RegionalSettings.h"

#include <windows.h>

namespace zel::front {

void adoptRegionalSettings() {
  // Nothing to tell the C library: the code page (GetACP), the decimal separator (below) and
  // the language of the system's error texts (FormatMessage) come from the system itself, and
  // the C library stays in its C locale.
}

char decimalSeparator() {
  wchar_t separator[8] = {};  // the system allows four, the NUL included
  const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  if (n != 2) return '.';  // one character and the terminating NUL
  // The words it is compared with are in the ANSI code page.
  char bytes[4] = {};
  BOOL usedDefault = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, separator, 1, bytes, sizeof bytes, nullptr, &usedDefault);
  return size == 1 && !usedDefault ? bytes[0] : '.';
}

}  // namespace zel::front
