#include "Environment.h"

#include <stdlib.h>
#include <windows.h>

namespace zeltest {

// The C runtime's copy, which getenv reads; an empty value removes the variable.
void setEnv(const std::string& name, const std::string& value) { ::_putenv_s(name.c_str(), value.c_str()); }
void unsetEnv(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

bool systemIsWindows() { return true; }

// Wine's ntdll says its version; Windows' has no such function.
bool underWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace zeltest
