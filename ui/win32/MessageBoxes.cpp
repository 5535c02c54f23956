#include "MessageBoxes.h"

#include "BoxTexts.h"
#include "PluginAbi.h"
#include "client/sys/WindowsText.h"

#include <windows.h>

#include <string>

namespace zel::ui::win32 {
namespace {

int show(const char* caption, const std::string& text) {
  // MB_SETFOREGROUND: started from a shortcut or a batch file, the box must not open behind
  // another window; MB_TASKMODAL: the program has no window of its own to be modal to.
  const int answer = ::MessageBoxW(nullptr, wideFrom(text, kAnsiCodePage).c_str(), wideFrom(caption).c_str(),
                                   MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
  return answer > 0 ? plugin::kShown : plugin::kNoGui;
}

}  // namespace

int showErrorBox(const char* message) { return show(kErrorBoxCaption, message); }

int showFatalError(const char* kind, const char* text) {
  return show(kFatalErrorBoxCaption, fatalErrorText(kind, text));
}

}  // namespace zel::ui::win32
