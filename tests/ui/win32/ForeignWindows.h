// Reading and working the windows of another program, as a user would see and click them: the
// tests of a whole run find its window, read its controls and close it. Messages that carry
// pointers are given memory inside the other process (the system carries only its own
// standard messages across), so the same calls serve a window of the test's own process.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zeltest::win32 {

// A top-level window of this class (nullptr: any) and title, once it shows; nullptr when none
// showed within the limit.
HWND waitForWindow(const wchar_t* windowClass, const wchar_t* title,
                   std::chrono::milliseconds limit = std::chrono::seconds(30));

// A control's text (WM_GETTEXT, which the system carries between processes).
std::wstring textOf(HWND window);

// A child window's place in its parent's client area.
RECT placeInParent(HWND child);

// A button press with the left button at a point of the window's client area, posted as the
// mouse would post it.
void clickAt(HWND window, POINT point);

// Handles what is posted to this thread's windows until the limit passes or done() holds.
template <typename Done>
bool pumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    ::Sleep(5);
  }
}

// A list's cells, row by row.
using Rows = std::vector<std::vector<std::wstring>>;

// A report-style list view, read through memory in its own process.
class ListViewReader {
 public:
  explicit ListViewReader(HWND list);
  ~ListViewReader();
  ListViewReader(const ListViewReader&) = delete;
  ListViewReader& operator=(const ListViewReader&) = delete;

  [[nodiscard]] int rowCount() const;
  [[nodiscard]] int columnCount() const;
  [[nodiscard]] std::wstring cell(int row, int column) const;
  [[nodiscard]] Rows rows() const;
  [[nodiscard]] std::wstring caption(int column) const;
  [[nodiscard]] int columnWidth(int column) const;
  [[nodiscard]] RECT rowRect(int row) const;

 private:
  class ForeignMemory;
  HWND list_;
  std::unique_ptr<ForeignMemory> memory_;
};

}  // namespace zeltest::win32
