// The debug window as Windows draws it: a native window with static labels, a sunken bar, a
// report-style list view and a disabled multi-line edit, laid out from the window's one table
// (DebugWindowLayout.h) and behaving as the Qt window does.
#pragma once

#include "DebugWindowLayout.h"
#include "Report.h"
#include "UDebug.h"

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zel::ui::win32 {

// The list view's window class comes with the common controls, loaded on the first window of
// a run rather than at every start. False when they cannot be loaded.
bool loadCommonControls();

class TFrmDebug {
 public:
  // Creates the window, hidden. valid() is false when Windows could not create it (no
  // desktop to draw on).
  TFrmDebug();
  ~TFrmDebug();
  TFrmDebug(const TFrmDebug&) = delete;
  TFrmDebug& operator=(const TFrmDebug&) = delete;

  [[nodiscard]] bool valid() const { return window_ != nullptr; }
  [[nodiscard]] HWND window() const { return window_; }
  [[nodiscard]] HWND control(debug_window::ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }

  // The host and port the kernel facade was built for (host in the ANSI code page); FormShow
  // shows them.
  void setConnectionSettings(const std::string& host, std::int32_t port);

  // Texts in the ANSI code page, as the front end keeps them.
  void SetKernelVersion(const std::string& kernelVersion);
  void SetConnectionState(bool connected);
  void SetDebugList(std::shared_ptr<const TDebugList> debugList);

  void FormShow();
  void ListViewClick();

  // Shows the window and handles its messages until it is closed.
  void showAndWait();

 private:
  static bool registerWindowClass();
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleNotify(const NMHDR& header);
  static LRESULT CALLBACK listProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
  bool refuseColumnWidth(HWND list, const NMHEADERW& notice) const;
  HBRUSH colourStatic(HDC dc, HWND control);

  void createControls();
  void setupListView();
  void setLabelText(debug_window::ControlId id, const std::wstring& text);
  void placeControls();

  HWND window_ = nullptr;
  std::array<HWND, debug_window::kControls.size()> controls_{};
  // Each control's place for the design client size, after labels were fitted to their text.
  std::array<debug_window::Rect, debug_window::kControls.size()> designRects_{};
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HFONT stateFont_ = nullptr;
  HBRUSH tooltipBrush_ = nullptr;
  WNDPROC listDefault_ = nullptr;
  COLORREF stateColour_;
  std::shared_ptr<const TDebugList> debugList_;
  std::wstring host_;
  std::int32_t port_ = 0;
};

// The entry point behind the debug window: plugin::kShown once the user closed it,
// plugin::kNoGui when it could not open.
int showDebugWindow(const DebugReport* report);

}  // namespace zel::ui::win32
