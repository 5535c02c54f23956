// The program's name on Windows: the base name of the module the process was started from.
#include "ProgramName.h"
#include "WindowsText.h"

#include <windows.h>

#include <string_view>
#include <vector>

namespace zel {
namespace {

std::string moduleBaseName() {
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD n = 0;
  while ((n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()))) == buffer.size())
    buffer.resize(buffer.size() * 2);  // cut short: a longer path
  std::wstring_view name(buffer.data(), n);
  name.remove_prefix(name.find_last_of(L"\\/") + 1);  // npos + 1 is 0: no directory
  constexpr std::wstring_view kExe = L".exe";
  if (name.size() > kExe.size() &&
      ::CompareStringOrdinal(name.data() + name.size() - kExe.size(), static_cast<int>(kExe.size()), kExe.data(),
                             static_cast<int>(kExe.size()), TRUE) == CSTR_EQUAL)
    name.remove_suffix(kExe.size());
  return utf8FromWide(name);
}

}  // namespace

const std::string& programName() {
  static const std::string name = moduleBaseName();
  return name;
}

}  // namespace zel
