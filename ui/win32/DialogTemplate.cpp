/*
 * Writes a dialog template into a vector of 16-bit words. The constructor lays down the frame,
 * menu, class, caption and font in the order in which the dialog manager reads them; each add then
 * appends a control and raises the frame's item count.
 */
#include "DialogTemplate.h"

#include <cstring>

namespace zel::ui::win32 {
namespace {

constexpr WORD kFontPoints = 8;
constexpr std::wstring_view kFontFace = L"MS Shell Dlg";

}  // namespace

DialogTemplate::DialogTemplate(std::wstring_view caption, short width, short height) {
  DLGTEMPLATE frame{};
  frame.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_SETFOREGROUND | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  frame.cx = width;
  frame.cy = height;
  append(&frame, sizeof frame);
  // cdit lies 8 bytes into the frame, so this is word 4. An offset is kept because the vector's
  // storage may move as it grows.
  countOffset_ = offsetof(DLGTEMPLATE, cdit) / sizeof(WORD);
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the standard dialog class
  appendText(caption);
  words_.push_back(kFontPoints);
  appendText(kFontFace);
}

void DialogTemplate::add(ControlClass controlClass, WORD id, DWORD style, short x, short y, short width, short height,
                         std::wstring_view text) {
  alignToDword();
  DLGITEMTEMPLATE item{};
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.x = x;
  item.y = y;
  item.cx = width;
  item.cy = height;
  item.id = id;
  append(&item, sizeof item);
  // 0xFFFF tells the dialog manager that a class atom follows and not a class name.
  words_.push_back(0xFFFF);
  words_.push_back(static_cast<WORD>(controlClass));
  appendText(text);
  words_.push_back(0);  // no creation data
  ++words_[countOffset_];
}

void DialogTemplate::append(const void* data, std::size_t size) {
  const std::size_t at = words_.size();
  // Rounds up to whole words: 18 bytes take 9 words, 5 bytes would take 3.
  words_.resize(at + (size + 1) / sizeof(WORD));
  std::memcpy(words_.data() + at, data, size);
}

void DialogTemplate::appendText(std::wstring_view text) {
  for (const wchar_t c : text) words_.push_back(static_cast<WORD>(c));
  words_.push_back(0);
}

// The vector's storage is aligned for its allocation; item offsets count from its start.
void DialogTemplate::alignToDword() {
  if (words_.size() % 2 != 0) words_.push_back(0);
}

}  // namespace zel::ui::win32
