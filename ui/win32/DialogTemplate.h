// A dialog box described in memory, as a resource script would describe it: the frame, then
// one item per control, in dialog units. DialogBoxIndirectParamW takes what bytes() holds, and
// the dialog manager then gives it keyboard navigation, Enter for OK and Esc for Cancel.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace zel::ui::win32 {

// The system's predefined control classes, by their atoms.
enum class ControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

class DialogTemplate {
 public:
  // A modal frame of width × height dialog units with its caption, in the shell's dialog font.
  DialogTemplate(std::wstring_view caption, short width, short height);

  void add(ControlClass controlClass, WORD id, DWORD style, short x, short y, short width, short height,
           std::wstring_view text = {});

  // The template, each part aligned as the dialog manager reads it.
  [[nodiscard]] const DLGTEMPLATE* bytes() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void append(const void* data, std::size_t size);
  void appendText(std::wstring_view text);
  void alignToDword();

  std::vector<WORD> words_;
  std::size_t countOffset_ = 0;  // where the frame's item count is, in words
};

}  // namespace zel::ui::win32
