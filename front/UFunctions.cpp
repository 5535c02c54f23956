#include "UFunctions.h"

namespace zel::front {
namespace {

std::int32_t resolve(IZELKernel& kernel, std::string_view word, const Codeset& codeset,
                     std::int32_t (*idOf)(IZELKernel&, std::string_view)) {
  if (access::isFiveDigitID(word)) return idOf(kernel, word);  // no call: cannot fail
  try {
    return idOf(kernel, codeset.toUtf8(word));
  } catch (...) {
    return 0;  // any failure of a lookup: the action's existence check decides
  }
}

}  // namespace

std::int32_t ResolveScriptID(IZELKernel& kernel, std::string_view word, const Codeset& codeset) {
  return resolve(kernel, word, codeset, &access::scriptIDOf);
}

std::int32_t ResolveVariableID(IZELKernel& kernel, std::string_view word, const Codeset& codeset) {
  return resolve(kernel, word, codeset, &access::variableIDOf);
}

}  // namespace zel::front
