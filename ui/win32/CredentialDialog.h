// The credentials dialog as Windows draws it: a dialog box of our own with the question, the
// user name, the masked password, OK and Cancel, the same fields and words as on other
// systems. The password is kept only as long as it is copied out, and its copies are wiped.
#pragma once

namespace zel::ui::win32 {

// The control IDs, for whoever drives the dialog (the tests).
inline constexpr int kQuestionId = 100;
inline constexpr int kUserId = 101;
inline constexpr int kPasswordId = 102;

// The entry point behind the dialog (PluginAbi.h): target and realm in the ANSI code page;
// user and password (plugin::kCredentialBufferSize bytes each) filled in UTF-8. plugin::kShown
// when given, plugin::kDeclined when cancelled (or confirmed without a user name),
// plugin::kNoGui when no dialog could open.
int askCredentials(const char* target, const char* realm, int proxy, char* user, char* password);

}  // namespace zel::ui::win32
