// The command line on Windows: the process's UTF-16 command line, split by the system's rules
// and converted to the ANSI code page.
#include "CommandLineWords.h"
#include "client/WindowsText.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <memory>

namespace zel::front {
namespace {

struct LocalFreer {
  void operator()(LPWSTR* p) const noexcept { ::LocalFree(p); }
};

}  // namespace

std::vector<std::string> commandLineWords(int argc, char** argv, const Codeset& codeset) {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> words;
  if (!wide) {
    // Without memory for the split: the C runtime's words, in the code page already.
    for (int i = 1; i < argc; ++i) words.push_back(codeset.clean(argv[i]));
    return words;
  }
  for (int i = 1; i < count; ++i) words.push_back(codeset.fromUtf8(utf8FromWide(wide.get()[i])));
  return words;
}

}  // namespace zel::front
