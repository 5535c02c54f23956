/*
 * Shows the debug window with plain Win32 calls. showDebugWindow loads the common controls, builds
 * the form, hands it the report and waits in a message loop until the window is gone. Messages
 * reach windowProcedure, which finds the form in the window's user data and passes them to handle;
 * the list has a procedure of its own in front, which keeps column widths within bounds.
 * designRects_ holds each control's rectangle at the design size, and placeControls turns these
 * into positions for the current client size. window_ becomes null on WM_NCDESTROY, which ends the
 * loop.
 */
#include "TFrmDebug.h"

#include "AnchorPlacement.h"
#include "KernelVersion.h"
#include "PluginAbi.h"
#include "client/sys/WindowsText.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace zel::ui::win32 {
namespace {

namespace layout = debug_window;
using layout::ControlId;

constexpr const wchar_t* kWindowClass = L"TFrmDebug";
constexpr int kFirstControlId = 100;

std::wstring wide(const char* ascii) { return wideFrom(ascii == nullptr ? "" : ascii); }
std::wstring fromAnsi(const std::string& text) { return wideFrom(text, kAnsiCodePage); }

COLORREF colourRef(layout::Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

// An edit control breaks lines at CR LF only; the kernel's script output has bare LFs.
std::wstring withCrLf(std::wstring_view text) {
  std::wstring lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is added only where none precedes the LF: a, LF, b becomes a, CR, LF, b, while an
    // existing CR LF pair stays as it is.
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) lines += L'\r';
    lines += text[i];
  }
  return lines;
}

// The negative height asks for the height of the characters without the cell's internal leading,
// so 11 is passed as -11. The caller owns the font.
HFONT makeFont(int pixels, bool bold) {
  return ::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       wide(layout::kFontFace).c_str());
}

int textWidth(HWND control, HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(control);
  if (dc == nullptr) return 0;
  const HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, previous);
  ::ReleaseDC(control, dc);
  return extent.cx;
}

}  // namespace

// Loads the library once and keeps it loaded; a failure is remembered too. It must succeed before
// a TFrmDebug is made, because InitCommonControlsEx registers the list view class that
// createControls uses.
bool loadCommonControls() {
  static const bool loaded = [] {
    // Not linked: a run that shows no window never maps the common controls.
    HMODULE library = ::LoadLibraryW(L"comctl32.dll");
    if (library == nullptr) return false;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init =
        reinterpret_cast<InitFn>(reinterpret_cast<void (*)()>(::GetProcAddress(library, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    return init != nullptr && init(&classes) != FALSE;
  }();
  return loaded;
}

bool TFrmDebug::registerWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The right-anchored labels move on every resize: the whole window is drawn again.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &TFrmDebug::windowProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  return registered;
}

// An early return leaves the form without a window, so showDebugWindow asks valid() before it uses
// the form. The window is made hidden and first shown by showAndWait.
TFrmDebug::TFrmDebug() : stateColour_(::GetSysColor(COLOR_WINDOWTEXT)) {
  if (!registerWindowClass()) return;
  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  // The design size is that of the client area. AdjustWindowRectEx moves left and top below zero
  // to add the frame, so the outer width is right - left and not right alone.
  RECT outer{0, 0, layout::kDesignClientSize.width, layout::kDesignClientSize.height};
  ::AdjustWindowRectEx(&outer, style, FALSE, 0);
  font_ = makeFont(layout::kFontPixels, false);
  boldFont_ = makeFont(layout::kFontPixels, true);
  tooltipBrush_ = ::GetSysColorBrush(COLOR_INFOBK);
  // windowProcedure sets window_ as the window is made.
  ::CreateWindowExW(0, kWindowClass, wide(layout::kCaption).c_str(), style, layout::kDesignPosition.x,
                    layout::kDesignPosition.y, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                    ::GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) return;
  createControls();
  placeControls();
}

// The window goes first, because its controls use the fonts until then. After a normal close
// WM_NCDESTROY has already set window_ to null, and only the fonts are left. tooltipBrush_ is a
// system brush and is not deleted.
TFrmDebug::~TFrmDebug() {
  if (window_ != nullptr) ::DestroyWindow(window_);
  for (HFONT font : {font_, boldFont_, stateFont_}) {
    if (font != nullptr) ::DeleteObject(font);
  }
}

void TFrmDebug::createControls() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The index in kControls doubles as ControlId and, with 100 added, as the child window's ID, so
  // the table and the enum must keep the same order.
  for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
    const layout::Control& entry = layout::kControls[i];
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (entry.kind) {
      case layout::Kind::Label:
        style |= SS_NOPREFIX | (entry.alignRight ? SS_RIGHT : SS_LEFT);
        break;
      case layout::Kind::Separator:
        style |= SS_SUNKEN;
        break;
      case layout::Kind::List:
        windowClass = WC_LISTVIEWW;
        style |= WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
        break;
      case layout::Kind::Memo:
        windowClass = L"EDIT";
        style |= WS_BORDER | WS_DISABLED | ES_MULTILINE | ES_READONLY;
        break;
    }
    designRects_[i] = entry.place;
    const layout::Rect& r = entry.place;
    controls_[i] =
        ::CreateWindowExW(0, windowClass, wide(entry.text).c_str(), style, r.left, r.top, r.width, r.height, window_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance, nullptr);
    HFONT font = font_;
    // stateFont_ has room for one font, so the table may hold just one bold entry with a pixel
    // size of its own; a second would overwrite the handle, and the first font would never be
    // deleted.
    if (entry.bold && entry.fontPixels > 0) {
      stateFont_ = makeFont(entry.fontPixels, true);
      font = stateFont_;
    } else if (entry.bold) {
      font = boldFont_;
    }
    ::SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (entry.kind == layout::Kind::Label) setLabelText(static_cast<ControlId>(i), wide(entry.text));
  }
  setupListView();
}

void TFrmDebug::setupListView() {
  HWND list = control(ControlId::ListView);
  ::SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The form's address is stored before the procedure is replaced, so listProcedure finds it from
  // its first message on. The former procedure is kept because it still does the list's real work.
  listDefault_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TFrmDebug::listProcedure)));
  constexpr DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB;
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  const COLORREF tooltip = ::GetSysColor(COLOR_INFOBK);
  ::SendMessageW(list, LVM_SETBKCOLOR, 0, tooltip);
  ::SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, tooltip);
  for (std::size_t i = 0; i < layout::kColumns.size(); ++i) {
    std::wstring caption = wide(layout::kColumns[i].caption);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = layout::kColumns[i].width;
    column.pszText = caption.data();
    column.iSubItem = static_cast<int>(i);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

// Labels size themselves to their text, as the layout's auto-sized labels do; the ones at the
// right edge grow to the left so that they keep their gaps.
void TFrmDebug::setLabelText(ControlId id, const std::wstring& text) {
  const auto index = static_cast<std::size_t>(id);
  HWND label = controls_[index];
  ::SetWindowTextW(label, text.c_str());
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
  const layout::Control& entry = layout::kControls[index];
  // Starts from the table's rectangle and not from the last one, so a short text does not inherit
  // the width of a longer one before it.
  designRects_[index] = layout::widenedToFit(entry.place, entry.anchors, textWidth(label, font, text));
  if (window_ != nullptr) placeControls();
}

void TFrmDebug::placeControls() {
  RECT client{};
  if (!::GetClientRect(window_, &client)) return;
  const layout::Size size{client.right - client.left, client.bottom - client.top};
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // setLabelText gets here while createControls is still running, when the later controls do not
    // exist yet.
    if (controls_[i] == nullptr) continue;
    const layout::Rect r =
        layout::anchoredRect(designRects_[i], layout::kControls[i].anchors, layout::kDesignClientSize, size);
    ::MoveWindow(controls_[i], r.left, r.top, r.width, r.height, TRUE);
  }
}

void TFrmDebug::setConnectionSettings(const std::string& host, std::int32_t port) {
  host_ = fromAnsi(host);
  port_ = port;
}

void TFrmDebug::SetKernelVersion(const std::string& kernelVersion) {
  setLabelText(ControlId::LblKernel, fromAnsi(formatKernelVersion(kernelVersion)));
}

void TFrmDebug::SetConnectionState(bool connected) {
  stateColour_ = colourRef(connected ? layout::kGreen : layout::kMaroon);
  setLabelText(ControlId::LblState, wide(layout::stateText(connected)));
  ::InvalidateRect(control(ControlId::LblState), nullptr, TRUE);
}

void TFrmDebug::SetDebugList(std::shared_ptr<const TDebugList> debugList) {
  // ListViewClick looks up messages here by row number, so the rows are inserted in list order,
  // into a list view that must start empty.
  debugList_ = std::move(debugList);
  if (!debugList_) return;
  HWND list = control(ControlId::ListView);
  ::SendMessageW(list, LVM_SETITEMCOUNT, debugList_->size(), 0);
  int row = 0;
  for (const TDebug& record : *debugList_) {
    const auto cells = layout::rowCells(record);
    // Column 0 makes the row, and the other columns can only be set once it exists. They name the
    // row in wParam, where the insert takes 0.
    for (std::size_t column = 0; column < cells.size(); ++column) {
      std::wstring text = fromAnsi(cells[column]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.iSubItem = static_cast<int>(column);
      item.pszText = text.data();
      ::SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, column == 0 ? 0 : row,
                     reinterpret_cast<LPARAM>(&item));
    }
    ++row;
  }
}

void TFrmDebug::FormShow() {
  setLabelText(ControlId::LblHost, host_);
  setLabelText(ControlId::LblPort, std::to_wstring(port_));
}

void TFrmDebug::ListViewClick() {
  const auto selected = static_cast<int>(
      ::SendMessageW(control(ControlId::ListView), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  std::wstring text;
  if (selected >= 0 && debugList_ && static_cast<std::size_t>(selected) < debugList_->size()) {
    text = withCrLf(fromAnsi((*debugList_)[static_cast<std::size_t>(selected)].Message));
  }
  ::SetWindowTextW(control(ControlId::Memo), text.c_str());
}

void TFrmDebug::showAndWait() {
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
  // Started from a shortcut or a batch file, the window must not open behind another one.
  ::SetForegroundWindow(window_);
  MSG message;
  // window_ is tested first: once the window is destroyed, GetMessageW could wait for messages
  // that no longer come. Its results 0 (WM_QUIT) and -1 (an error) end the loop too.
  while (window_ != nullptr && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

LRESULT CALLBACK TFrmDebug::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE brings the form's address from CreateWindowExW. WM_GETMINMAXINFO can come even
  // earlier; no form is stored then, and the message gets the default handling.
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<TFrmDebug*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* form = reinterpret_cast<TFrmDebug*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr || form->window_ != window) return ::DefWindowProcW(window, message, wParam, lParam);
  return form->handle(message, wParam, lParam);
}

LRESULT TFrmDebug::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      placeControls();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {layout::kMinimumOuterSize.width, layout::kMinimumOuterSize.height};
      return 0;
    }
    case WM_SHOWWINDOW:
      // ShowWindow sends this before the window appears, so the host and port must have been set
      // by then to be in the labels.
      if (wParam != FALSE) FormShow();
      break;
    // A disabled or read-only edit control asks for its colours with this message and not with
    // WM_CTLCOLOREDIT, so the memo comes here along with the labels.
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(colourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_NOTIFY:
      return handleNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_NCDESTROY: {
      // The window is gone: the message loop ends, and nothing is destroyed twice.
      HWND window = window_;
      window_ = nullptr;
      controls_.fill(nullptr);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return ::DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT TFrmDebug::handleNotify(const NMHDR& header) {
  if (header.hwndFrom == control(ControlId::ListView) && header.code == NM_CLICK) ListViewClick();
  return 0;
}

// The list's own procedure, run first: its header tells the list (not this window) of a
// column being resized, and not every list passes that on.
LRESULT CALLBACK TFrmDebug::listProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TFrmDebug*>(::GetWindowLongPtrW(list, GWLP_USERDATA));
  if (message == WM_NOTIFY && form != nullptr) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    // Only a notice from a direct child of the list counts. TRUE refuses the drag or the change,
    // and the list's own procedure does not see the notice.
    if (::GetParent(header.hwndFrom) == list &&
        form->refuseColumnWidth(list, reinterpret_cast<const NMHEADERW&>(header))) {
      return TRUE;
    }
  }
  const WNDPROC listDefault = form != nullptr ? form->listDefault_ : ::DefWindowProcW;
  return ::CallWindowProcW(listDefault, list, message, wParam, lParam);
}

// Each column keeps its own width bounds: a column whose minimum is its maximum is not
// dragged at all, and a width outside the bounds is refused and set again within them.
bool TFrmDebug::refuseColumnWidth(HWND list, const NMHEADERW& notice) const {
  if (notice.iItem < 0 || static_cast<std::size_t>(notice.iItem) >= layout::kColumns.size()) return false;
  const layout::Column& column = layout::kColumns[static_cast<std::size_t>(notice.iItem)];
  switch (notice.hdr.code) {
    // Notices come in an A and a W form; the fields read below, mask and cxy, lie at the same
    // place in both, so one cast serves.
    case HDN_BEGINTRACKW:
    case HDN_BEGINTRACKA:
      return column.maximumWidth == column.minimumWidth;
    case HDN_ITEMCHANGINGW:
    case HDN_ITEMCHANGINGA: {
      if (notice.pitem == nullptr || (notice.pitem->mask & HDI_WIDTH) == 0) return false;
      // With bounds of 50 and 200 a width of 30 becomes 50: the change is refused and 50 is
      // posted, to be set after this notice is done with. It comes back here as 50, equals its
      // bounded value and passes, so there is no loop. A maximum of 0 means no upper limit.
      int bounded = std::max(notice.pitem->cxy, column.minimumWidth);
      if (column.maximumWidth > 0) bounded = std::min(bounded, column.maximumWidth);
      if (bounded == notice.pitem->cxy) return false;
      ::PostMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(notice.iItem), MAKELPARAM(bounded, 0));
      return true;
    }
    default:
      return false;
  }
}

// Sets the text colour in the DC and returns the brush for the background. The brushes belong to
// the system, so nobody deletes them.
HBRUSH TFrmDebug::colourStatic(HDC dc, HWND child) {
  if (child == control(ControlId::Memo)) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_INFOBK));
    return tooltipBrush_;
  }
  COLORREF colour = ::GetSysColor(COLOR_WINDOWTEXT);
  if (child == control(ControlId::LblState)) {
    colour = stateColour_;
  } else {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i] == child && layout::kControls[i].colour == layout::TextColour::Maroon) {
        colour = colourRef(layout::kMaroon);
      }
    }
  }
  ::SetTextColor(dc, colour);
  ::SetBkMode(dc, TRANSPARENT);
  return ::GetSysColorBrush(COLOR_BTNFACE);
}

// The report must go in before showAndWait, which leads to FormShow and returns only when the loop
// has ended. Exceptions end here as kNoGui, so none reaches the caller.
int showDebugWindow(const DebugReport* report) {
  try {
    if (!loadCommonControls()) return plugin::kNoGui;
    TFrmDebug form;
    if (!form.valid()) return plugin::kNoGui;
    form.setConnectionSettings(report->host, report->port);
    form.SetKernelVersion(report->kernelVersion);
    form.SetConnectionState(report->connected);
    form.SetDebugList(report->list);
    form.showAndWait();
    return plugin::kShown;
  } catch (...) {
    return plugin::kNoGui;
  }
}

}  // namespace zel::ui::win32
