#include "ProgramArguments.h"

#include "WindowsText.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <memory>

namespace zel {
namespace {

struct LocalFreer {
  void operator()(LPWSTR* p) const noexcept { ::LocalFree(p); }
};

}  // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> words;
  if (!wide) {
    // Without memory for the split: the C runtime's words, from the ANSI code page.
    for (int i = 1; i < argc; ++i) words.push_back(utf8FromWide(wideFrom(argv[i], kAnsiCodePage)));
    return words;
  }
  for (int i = 1; i < count; ++i) words.push_back(utf8FromWide(wide.get()[i]));
  return words;
}

}  // namespace zel
