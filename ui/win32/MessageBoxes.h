// The two boxes that can end a run, as Windows draws them: MessageBoxW with the error icon and
// one OK button. The texts are in the ANSI code page, as the front end keeps them. Each
// answers plugin::kShown once the user closed it, or plugin::kNoGui when no box could open
// (no desktop to show it on), and the caller then writes the text form.
#pragma once

namespace zel::ui::win32 {

int showErrorBox(const char* message);
int showFatalError(const char* kind, const char* text);

}  // namespace zel::ui::win32
