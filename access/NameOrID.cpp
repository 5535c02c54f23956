/*
 * Turns a command-line word into a kernel ID: the digit test comes first, and only a word that
 * fails it costs a lookup through the script or variable manager.
 */
#include "NameOrID.h"

#include "TextToNumber.h"
#include "api/UZELScriptManager.h"
#include "api/UZELVariableManager.h"
#include "client/base/AsciiCase.h"

#include <string>

namespace zel::access {

bool CharInList(char c, std::string_view list, bool CaseSensitive) noexcept {
  for (const char l : list)
    if (CaseSensitive ? l == c : asciiUpper(l) == asciiUpper(c)) return true;
  return false;
}

// An empty text passes, since the loop finds no character to refuse; isFiveDigitID checks the
// length first, so "" still counts as a name there.
bool IsNumeric(std::string_view text) noexcept {
  for (const char c : text)
    if (!CharInList(c, "0123456789", false)) return false;
  return true;
}

bool isFiveDigitID(std::string_view word) noexcept { return word.size() == 5 && IsNumeric(word); }

std::int32_t scriptIDOf(IZELKernel& kernel, std::string_view word) {
  if (isFiveDigitID(word)) return textToInteger(word);
  return kernel.GetScriptManager()->GetScriptID(std::string(word));
}

std::int32_t variableIDOf(IZELKernel& kernel, std::string_view word) {
  if (isFiveDigitID(word)) return textToInteger(word);
  return kernel.GetVariableManager()->GetVariableID(std::string(word));
}

}  // namespace zel::access
