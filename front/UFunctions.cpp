#include "UFunctions.h"

#include "TextToNumber.h"
#include "client/AsciiCase.h"
#include "api/UZELScriptManager.h"
#include "api/UZELVariableManager.h"

namespace zel::front {
namespace {

bool isFiveDigits(std::string_view word) noexcept { return word.size() == 5 && IsNumeric(word); }

template <class Lookup>
std::int32_t resolve(std::string_view word, const Codeset& codeset, Lookup&& lookup) {
  if (isFiveDigits(word)) return textToInteger(word);
  try {
    return lookup(codeset.toUtf8(word));
  } catch (...) {
    return 0;  // any failure of a lookup: the action's existence check decides
  }
}

}  // namespace

bool CharInList(char c, std::string_view list, bool CaseSensitive) noexcept {
  for (const char l : list)
    if (CaseSensitive ? l == c : asciiUpper(l) == asciiUpper(c)) return true;
  return false;
}

bool IsNumeric(std::string_view text) noexcept {
  for (const char c : text)
    if (!CharInList(c, "0123456789", false)) return false;
  return true;
}

std::int32_t ResolveScriptID(IZELKernel& kernel, std::string_view word, const Codeset& codeset) {
  return resolve(word, codeset, [&](const std::string& name) { return kernel.GetScriptManager()->GetScriptID(name); });
}

std::int32_t ResolveVariableID(IZELKernel& kernel, std::string_view word, const Codeset& codeset) {
  return resolve(word, codeset,
                 [&](const std::string& name) { return kernel.GetVariableManager()->GetVariableID(name); });
}

}  // namespace zel::front
