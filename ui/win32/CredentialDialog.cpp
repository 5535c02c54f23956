/*
 * Asks for a user name and a password in a modal dialog built in memory. askCredentials puts the
 * question and the caller's buffers into an Answer on its stack and passes its address to
 * dialogProcedure, which copies the fields out when OK is pressed. The result then tells given,
 * declined and no dialog apart.
 */
#include "CredentialDialog.h"

#include "CredentialDialogTexts.h"
#include "DialogTemplate.h"
#include "PluginAbi.h"
#include "client/sys/WindowsText.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string>

namespace zel::ui::win32 {
namespace {

// One more than the limit set on the edit fields, for the terminating NUL.
constexpr std::size_t kFieldChars = kCredentialMaxChars + 1;

struct Answer {
  std::wstring question;
  char* user;
  char* password;
  bool given = false;
};

// A field's text in UTF-8 into a NUL-terminated buffer of plugin::kCredentialBufferSize bytes;
// the wide copy is wiped. False when it is empty or does not fit.
bool copyField(HWND dialog, int id, char* into) {
  std::array<wchar_t, kFieldChars> wide{};
  const int length = ::GetDlgItemTextW(dialog, id, wide.data(), static_cast<int>(wide.size()));
  // WideCharToMultiByte gives 0 when the text does not fit; one byte of the buffer is held back
  // for the NUL.
  const int bytes = length <= 0
                        ? 0
                        : ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, into,
                                                static_cast<int>(plugin::kCredentialBufferSize) - 1, nullptr, nullptr);
  ::SecureZeroMemory(wide.data(), sizeof wide);
  into[bytes > 0 ? bytes : 0] = '\0';
  // An empty password is accepted, an empty user name is not: a length of 0 gives 0 bytes, and
  // then only kPasswordId returns true.
  return bytes > 0 || (length == 0 && id == kPasswordId);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto* answer = reinterpret_cast<const Answer*>(lParam);
      ::SetDlgItemTextW(dialog, kQuestionId, answer->question.c_str());
      ::SendDlgItemMessageW(dialog, kUserId, EM_LIMITTEXT, kCredentialMaxChars, 0);
      ::SendDlgItemMessageW(dialog, kPasswordId, EM_LIMITTEXT, kCredentialMaxChars, 0);
      ::SetFocus(::GetDlgItem(dialog, kUserId));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // The edit fields send WM_COMMAND too, for instance when their text changes; only OK and
      // Cancel may close the dialog.
      if (id != IDOK && id != IDCANCEL) return FALSE;
      auto* answer = reinterpret_cast<Answer*>(::GetWindowLongPtrW(dialog, DWLP_USER));
      if (id == IDOK) {
        answer->given = copyField(dialog, kUserId, answer->user) && copyField(dialog, kPasswordId, answer->password);
        // One field may have been copied before the other failed, so both buffers are wiped and
        // the caller gets no half answer.
        if (!answer->given) {
          ::SecureZeroMemory(answer->user, plugin::kCredentialBufferSize);
          ::SecureZeroMemory(answer->password, plugin::kCredentialBufferSize);
        }
      }
      // The edit control's own copy of the password goes with it.
      ::SetDlgItemTextW(dialog, kPasswordId, L"");
      ::EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The order of the items is the Tab order. The margin is 7 units: the right edges meet at 7 + 216
// = 68 + 155 = 173 + 50 = 223, which is 230 - 7, and the buttons end at 73 + 14 = 87, which is 94
// - 7.
DialogTemplate credentialTemplate() {
  DialogTemplate dialog(wideFrom(kCredentialDialogCaption), 230, 94);
  dialog.add(ControlClass::Static, kQuestionId, SS_LEFT | SS_NOPREFIX, 7, 7, 216, 20);
  dialog.add(ControlClass::Static, 0xFFFF, SS_LEFT, 7, 34, 58, 8, wideFrom(kUserNameLabel));
  dialog.add(ControlClass::Edit, kUserId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 68, 32, 155, 12);
  dialog.add(ControlClass::Static, 0xFFFF, SS_LEFT, 7, 52, 58, 8, wideFrom(kPasswordLabel));
  dialog.add(ControlClass::Edit, kPasswordId, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 68, 50, 155, 12);
  dialog.add(ControlClass::Button, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 119, 73, 50, 14, L"OK");
  dialog.add(ControlClass::Button, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 173, 73, 50, 14, L"Cancel");
  return dialog;
}

}  // namespace

int askCredentials(const char* target, const char* realm, int proxy, char* user, char* password) {
  user[0] = password[0] = '\0';
  try {
    Answer answer{wideFrom(credentialQuestion(target, realm, proxy != 0), kAnsiCodePage), user, password};
    static const DialogTemplate dialog = credentialTemplate();
    const INT_PTR closedBy = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.bytes(), nullptr,
                                                       &dialogProcedure, reinterpret_cast<LPARAM>(&answer));
    // dialogProcedure closes with IDOK (1) or IDCANCEL (2), so 0 or -1 means that the dialog did
    // not open.
    if (closedBy <= 0) return plugin::kNoGui;
    return answer.given ? plugin::kShown : plugin::kDeclined;
  } catch (...) {
    return plugin::kNoGui;
  }
}

}  // namespace zel::ui::win32
