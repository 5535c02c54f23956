/*
 * Drives and reads windows that may belong to another process. Queries go through sendTo, which
 * turns a missing answer into an exception, while clicks are only posted. For list view messages
 * that carry a pointer, the reader writes a record into a block inside the owning process, sends
 * the block's address and copies the result back. One block serves all these calls and each
 * overwrites the last, so a reader must not be used from two threads at once, even though its
 * methods are const.
 */
#include "ForeignWindows.h"

#include <commctrl.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zeltest::win32 {
namespace {

constexpr UINT kSendLimitMs = 5000;

// The window's own answer comes back through result, and the return value tells only whether it
// answered. A legitimate answer of 0, such as an empty list's row count, is therefore not taken
// for a failure.
LRESULT sendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendLimitMs, &result) == 0) {
    throw std::runtime_error("the window did not answer message " + std::to_string(message));
  }
  return static_cast<LRESULT>(result);
}

}  // namespace

// The window is looked for before the clock is checked, so a limit of 0 still makes one attempt.
HWND waitForWindow(const wchar_t* windowClass, const wchar_t* title, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    HWND window = ::FindWindowW(windowClass, title);
    if (window != nullptr && ::IsWindowVisible(window)) return window;
    if (std::chrono::steady_clock::now() >= end) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::wstring textOf(HWND window) {
  const auto length = static_cast<std::size_t>(sendTo(window, WM_GETTEXTLENGTH, 0, 0));
  // One character more than the reported length, since WM_GETTEXT counts the terminator in the
  // buffer size. The final resize drops it again.
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<std::size_t>(
      sendTo(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(copied, length));
  return text;
}

// The screen rectangle is mapped as two points, its corners, into the parent's client coordinates.
// Right and bottom stay exclusive.
RECT placeInParent(HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Returns before the click is handled, so the caller has to pump or wait for its effect. Both
// messages are queued at once, so a control that waits for the release while handling the press
// finds it there.
void clickAt(HWND window, POINT point) {
  const LPARAM where = MAKELPARAM(point.x, point.y);
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  ::PostMessageW(window, WM_LBUTTONUP, 0, where);
}

// A block of memory inside the process that owns a window.
class ListViewReader::ForeignMemory {
 public:
  static constexpr std::size_t kSize = 4096;

  explicit ForeignMemory(HWND window) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_ == nullptr) throw std::runtime_error("cannot open the window's process");
    base_ = static_cast<char*>(::VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
    if (base_ == nullptr) throw std::runtime_error("cannot place memory in the window's process");
  }
  // The block is freed first because that needs the open handle. MEM_RELEASE requires a size of 0
  // and frees the whole allocation.
  ~ForeignMemory() {
    ::VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    ::CloseHandle(process_);
  }
  // A copy would free the same block and close the same handle twice.
  ForeignMemory(const ForeignMemory&) = delete;
  ForeignMemory& operator=(const ForeignMemory&) = delete;

  // The address is valid in the window's process. Here it may only be put into messages and
  // records, and the contents go through read and write.
  [[nodiscard]] char* at(std::size_t offset) const { return base_ + offset; }
  void write(std::size_t offset, const void* data, std::size_t size) const {
    if (!::WriteProcessMemory(process_, base_ + offset, data, size, nullptr)) throw std::runtime_error("write failed");
  }
  void read(std::size_t offset, void* data, std::size_t size) const {
    if (!::ReadProcessMemory(process_, base_ + offset, data, size, nullptr)) throw std::runtime_error("read failed");
  }

 private:
  HANDLE process_ = nullptr;
  char* base_ = nullptr;
};

ListViewReader::ListViewReader(HWND list) : list_(list), memory_(std::make_unique<ForeignMemory>(list)) {}
// Defined here because unique_ptr needs the complete ForeignMemory to delete it, and the header
// only declares that class.
ListViewReader::~ListViewReader() = default;

int ListViewReader::rowCount() const { return static_cast<int>(sendTo(list_, LVM_GETITEMCOUNT, 0, 0)); }

int ListViewReader::columnCount() const {
  const auto header = reinterpret_cast<HWND>(sendTo(list_, LVM_GETHEADER, 0, 0));
  return static_cast<int>(sendTo(header, HDM_GETITEMCOUNT, 0, 0));
}

// The item record at the start of the block, its text buffer after it.
std::wstring ListViewReader::cell(int row, int column) const {
  constexpr std::size_t kTextOffset = 512;
  // (4096 - 512) / 2 = 1792 characters, terminator included; longer cell text is cut.
  constexpr int kTextChars = static_cast<int>((ForeignMemory::kSize - kTextOffset) / sizeof(wchar_t));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(memory_->at(kTextOffset));
  item.cchTextMax = kTextChars;
  // The record is copied in this process's own layout, so both processes need the same pointer
  // size.
  memory_->write(0, &item, sizeof item);
  const auto length = static_cast<std::size_t>(
      sendTo(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory_->at(0))));
  std::wstring text(length, L'\0');
  memory_->read(kTextOffset, text.data(), length * sizeof(wchar_t));
  return text;
}

Rows ListViewReader::rows() const {
  Rows all(static_cast<std::size_t>(rowCount()));
  const int columns = columnCount();
  for (std::size_t row = 0; row < all.size(); ++row) {
    for (int column = 0; column < columns; ++column) all[row].push_back(cell(static_cast<int>(row), column));
  }
  return all;
}

std::wstring ListViewReader::caption(int column) const {
  constexpr std::size_t kTextOffset = 512;
  constexpr int kTextChars = 256;
  LVCOLUMNW header{};
  header.mask = LVCF_TEXT;
  header.pszText = reinterpret_cast<wchar_t*>(memory_->at(kTextOffset));
  header.cchTextMax = kTextChars;
  memory_->write(0, &header, sizeof header);
  if (sendTo(list_, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(memory_->at(0))) == 0) {
    return {};
  }
  // Unlike the cell message, this one reports no text length. The whole buffer is read, its last
  // character is forced to zero, and the returned string ends at the first zero, which leaves out
  // remains of earlier calls.
  std::vector<wchar_t> text(kTextChars);
  memory_->read(kTextOffset, text.data(), text.size() * sizeof(wchar_t));
  text.back() = L'\0';
  return text.data();
}

int ListViewReader::columnWidth(int column) const {
  return static_cast<int>(sendTo(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

RECT ListViewReader::rowRect(int row) const {
  RECT rect{};
  // On the way in, left names the part of the row that is wanted; the answer then overwrites all
  // four fields with list client coordinates.
  rect.left = LVIR_BOUNDS;
  memory_->write(0, &rect, sizeof rect);
  sendTo(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory_->at(0)));
  memory_->read(0, &rect, sizeof rect);
  return rect;
}

}  // namespace zeltest::win32
