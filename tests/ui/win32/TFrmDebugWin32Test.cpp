// The native debug window, made in the test's own process on a real desktop: its controls
// where the layout puts them, its columns and their bounds, the operations, the click, the
// resize rules and the minimum size. The numbers are written out here, not read from the
// layout table, so that a wrong table entry shows.
#include "ForeignWindows.h"
#include "win32/TFrmDebug.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using zel::ui::debug_window::ControlId;
using zel::ui::win32::TFrmDebug;
using zeltest::win32::ListViewReader;
using zeltest::win32::placeInParent;
using zeltest::win32::textOf;

// One success without a message, one with a line break in its message, and one failure, so that a
// click on each row gives a different text.
std::shared_ptr<const TDebugList> sampleList() {
  return std::make_shared<const TDebugList>(TDebugList{
      {"Set", "Kitchen", 12345, true, ""},
      {"Run", "Hello", 23456, true, "Hello world\nsecond line"},
      {"Set", "Wrapped", 65535, false, "Fehler beim Schreiben"},
  });
}

// Each test gets a new, still hidden form, and shows it itself where the show event matters.
class Win32DebugWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The common controls come first, because the list view's window class must be registered
    // before the form creates one.
    ASSERT_TRUE(zel::ui::win32::loadCommonControls());
    form = std::make_unique<TFrmDebug>();
    ASSERT_TRUE(form->valid()) << "no window could be made: is there a desktop (DISPLAY under Wine)?";
  }

  [[nodiscard]] HWND control(ControlId id) const { return form->control(id); }

  [[nodiscard]] SIZE clientSize() const {
    RECT client{};
    ::GetClientRect(form->window(), &client);
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    return {client.right, client.bottom};
  }

  // The gap between a control's right edge and the client's. In the design size it is 422 - 408 =
  // 14 for LblState and 422 - 413 = 9 for LblKernel.
  [[nodiscard]] int rightMargin(ControlId id) const { return clientSize().cx - placeInParent(control(id)).right; }

  // The outer size changed by dx, dy, as a user's drag would change it.
  void growBy(int dx, int dy) const {
    // The frame keeps its thickness, so a change of the outer size changes the client area by the
    // same dx and dy.
    RECT outer{};
    ::GetWindowRect(form->window(), &outer);
    ::SetWindowPos(form->window(), nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  std::unique_ptr<TFrmDebug> form;
};

// The expected look of one control. fontPixels is positive here and negated for the comparison
// with lfHeight.
struct ControlCase {
  ControlId id;
  const wchar_t* windowClass;
  RECT place;  // left, top, right, bottom in the design client area
  const wchar_t* text;
  bool bold;
  int fontPixels;
};

TEST_F(Win32DebugWindow, EachControlStandsWhereTheLayoutPutsIt) {
  const ControlCase cases[] = {
      {ControlId::Label1, L"Static", {8, 13, 71, 26}, L"Connection", true, 11},
      {ControlId::Panel1, L"Static", {8, 32, 413, 35}, L"", false, 11},
      {ControlId::Label2, L"Static", {24, 41, 50, 54}, L"Host:", false, 11},
      {ControlId::LblHost, L"Static", {56, 41, 109, 54}, L"not given", true, 11},
      {ControlId::Label4, L"Static", {26, 60, 50, 73}, L"Port:", false, 11},
      {ControlId::LblPort, L"Static", {56, 60, 109, 73}, L"not given", true, 11},
      {ControlId::LblState, L"Static", {350, 41, 408, 57}, L"Unknown", true, 13},
      {ControlId::Label3, L"Static", {325, 2, 378, 15}, L"ZEL Kernel:", false, 11},
      {ControlId::LblKernel, L"Static", {391, 2, 413, 15}, L"0.00", false, 11},
      {ControlId::Label5, L"Static", {8, 86, 44, 99}, L"Debug", true, 11},
      {ControlId::ListView, L"SysListView32", {8, 104, 413, 210}, L"", false, 11},
      {ControlId::Memo, L"Edit", {9, 216, 414, 277}, L"", false, 11},
  };
  for (const ControlCase& c : cases) {
    HWND window = control(c.id);
    wchar_t windowClass[64]{};
    ::GetClassNameW(window, windowClass, 64);
    const RECT place = placeInParent(window);
    SCOPED_TRACE(testing::Message() << "control " << static_cast<int>(c.id));
    // Window class names are not case sensitive, so the comparison ignores case.
    EXPECT_EQ(_wcsicmp(windowClass, c.windowClass), 0);
    EXPECT_EQ(textOf(window), c.text);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.bottom, c.place.bottom);
    // Labels size themselves to their text: never narrower than the layout, and those at the
    // right edge keep it.
    EXPECT_LE(place.left, c.place.left);
    EXPECT_GE(place.right, c.place.right);
    // These three keep their right edge and take extra width on the left: LblState must end at
    // exactly 408 but may begin before 350. The other controls keep their left edge instead.
    if (c.id == ControlId::LblState || c.id == ControlId::Label3 || c.id == ControlId::LblKernel) {
      EXPECT_EQ(place.right, c.place.right);
    } else {
      EXPECT_EQ(place.left, c.place.left);
    }
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
    // A negative lfHeight gives the character height without internal leading, so 11 pixels are
    // stored as -11.
    EXPECT_EQ(font.lfHeight, -c.fontPixels);
    EXPECT_EQ(font.lfWeight >= FW_BOLD, c.bold);
  }
  EXPECT_NE(::GetWindowLongW(control(ControlId::LblKernel), GWL_STYLE) & SS_RIGHT, 0);
  const LONG memo = ::GetWindowLongW(control(ControlId::Memo), GWL_STYLE);
  EXPECT_NE(memo & ES_MULTILINE, 0);
  // A disabled edit control takes no typing or clicks, yet its text can still be read with
  // WM_GETTEXT.
  EXPECT_NE(memo & WS_DISABLED, 0);
}

TEST_F(Win32DebugWindow, TheFrameIsTheLayoutsAndHasOnlyTheCloseButton) {
  EXPECT_EQ(textOf(form->window()), L"ZELCommand - Debug");
  EXPECT_EQ(clientSize().cx, 422);
  EXPECT_EQ(clientSize().cy, 285);
  RECT outer{};
  ::GetWindowRect(form->window(), &outer);
  // Screen coordinates of the outer frame, unlike the client size checked above.
  EXPECT_EQ(outer.left, 546);
  EXPECT_EQ(outer.top, 125);
  const LONG style = ::GetWindowLongW(form->window(), GWL_STYLE);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_NE(style & WS_THICKFRAME, 0);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  // Sent directly, so the window fills in the limits as it would at the start of a resize, without
  // a real drag.
  MINMAXINFO limits{};
  ::SendMessageW(form->window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The minimum applies to the outer size, frame and caption included, which is why it is not
  // compared with the 422 by 285 client area.
  EXPECT_EQ(limits.ptMinTrackSize.x, 430);
  EXPECT_EQ(limits.ptMinTrackSize.y, 300);
}

TEST_F(Win32DebugWindow, ColumnsKeepTheirWidthsAndBounds) {
  const ListViewReader list(control(ControlId::ListView));
  // The reads below need all four columns, so the test stops here if the count differs. The
  // message has no column of its own and shows in the text area.
  ASSERT_EQ(list.columnCount(), 4);
  const wchar_t* captions[] = {L"Action", L"Parameter", L"ID", L"Found"};
  const int widths[] = {60, 220, 50, 70};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.caption(i), captions[i]);
    EXPECT_EQ(list.columnWidth(i), widths[i]);
  }
  const auto extended =
      static_cast<DWORD>(::SendMessageW(control(ControlId::ListView), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  // Both bits must be set; other extended styles may be present without failing the test.
  EXPECT_EQ(extended & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const LONG style = ::GetWindowLongW(control(ControlId::ListView), GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_NE(style & LVS_NOSORTHEADER, 0);
  EXPECT_NE(style & LVS_SINGLESEL, 0);
  EXPECT_EQ(style & LVS_EDITLABELS, 0);

  // A user's drag of each column's right divider in the header: below the minimum, above the
  // maximum, and free where there is none.
  HWND header = reinterpret_cast<HWND>(::SendMessageW(control(ControlId::ListView), LVM_GETHEADER, 0, 0));
  ::ShowWindow(form->window(), SW_SHOWNOACTIVATE);
  // One drag: the column, the pixels its divider moves, and the width that must remain. Column 1
  // starts at 220, so -120 would give 100 and is held at 220, while +40 is free and gives 260.
  // Column 3 stays at 70 in both directions, column 2 is held at 50 instead of 20, and column 0
  // grows from 60 to 260. The drags build on each other, as the form is not renewed between them.
  struct Drag {
    int column;
    int by;
    int kept;
  };
  // Every divider within the list's width: the last drag widens the first column.
  for (const Drag d : {Drag{1, -120, 220}, Drag{1, 40, 260}, Drag{3, 130, 70}, Drag{3, -60, 70}, Drag{2, -30, 50},
                       Drag{0, 200, 260}}) {
    // Asked anew for each drag, because earlier drags move the dividers to the right of the
    // changed column.
    RECT item{};
    ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(d.column), reinterpret_cast<LPARAM>(&item));
    // The press lands halfway down the header and one pixel inside the item's right edge, where
    // the header takes it as a grab of the divider. The move goes by way of half the distance
    // before the release.
    const int y = (item.top + item.bottom) / 2;
    ::PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.right - 1, y));
    ::PostMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(item.right - 1 + d.by / 2, y));
    ::PostMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(item.right - 1 + d.by, y));
    ::PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(item.right - 1 + d.by, y));
    // The whole drag handled (a kept width may already hold before it).
    zeltest::win32::pumpUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(list.columnWidth(d.column), d.kept) << "column " << d.column << " dragged by " << d.by;
  }
}

// The first four fields are what the form is given, the rest is what its labels must then show.
struct OperationsCase {
  const char* version;
  bool connected;
  const char* host;
  std::int32_t port;
  const wchar_t* shownVersion;
  const wchar_t* shownState;
  COLORREF stateColour;
  const wchar_t* shownPort;
};

TEST_F(Win32DebugWindow, OperationsAndTheShowEventFillTheLabels) {
  const OperationsCase cases[] = {
      {"0204", true, "kernel.local", 3773, L"2.04", L"Good", RGB(0, 128, 0), L"3773"},
      {"1234", true, "127.0.0.1", 65535, L"12.34", L"Good", RGB(0, 128, 0), L"65535"},
      {"0000", false, "10.0.0.9", -1, L"0.00", L"Failed", RGB(128, 0, 0), L"-1"},
  };
  for (const OperationsCase& c : cases) {
    // A fresh form for each case, since the check before showing needs labels that still hold
    // their initial text.
    SetUp();
    SCOPED_TRACE(c.version);
    form->setConnectionSettings(c.host, c.port);
    form->SetKernelVersion(c.version);
    form->SetConnectionState(c.connected);
    EXPECT_EQ(textOf(control(ControlId::LblHost)), L"not given");  // until the window shows
    ::ShowWindow(form->window(), SW_SHOWNOACTIVATE);
    // Widened character by character, which is enough because the hosts in the table are plain
    // ASCII.
    EXPECT_EQ(textOf(control(ControlId::LblHost)), std::wstring(c.host, c.host + std::strlen(c.host)));
    EXPECT_EQ(textOf(control(ControlId::LblPort)), c.shownPort);
    // The four digits split into two and two, and the first pair loses its leading zero: 0204
    // shows as 2.04, 1234 as 12.34 and 0000 as 0.00.
    EXPECT_EQ(textOf(control(ControlId::LblKernel)), c.shownVersion);
    EXPECT_EQ(textOf(control(ControlId::LblState)), c.shownState);
    // The version label keeps its right edge at 413 whatever its text, so the wider 12.34 grows to
    // the left. The next check makes sure that it does not run into its caption.
    EXPECT_EQ(placeInParent(control(ControlId::LblKernel)).right, 413);
    EXPECT_LT(placeInParent(control(ControlId::Label3)).right, placeInParent(control(ControlId::LblKernel)).left);

    // The colour the state is drawn in, as the window tells the label.
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SendMessageW(form->window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(control(ControlId::LblState)));
    // Handling the message sets the text colour on the device context it is given, so a memory
    // context shows the choice without anything being drawn.
    EXPECT_EQ(::GetTextColor(dc), c.stateColour);
    ::SendMessageW(form->window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(control(ControlId::Label1)));
    // Label1 has the same colour in all three cases, which shows that the connection state colours
    // its own label only.
    EXPECT_EQ(::GetTextColor(dc), RGB(128, 0, 0));
    ::DeleteDC(dc);
  }
}

TEST_F(Win32DebugWindow, RowsShowTheRecordsAndAClickShowsTheMessage) {
  form->SetDebugList(sampleList());
  ::ShowWindow(form->window(), SW_SHOWNOACTIVATE);
  HWND listWindow = control(ControlId::ListView);
  const ListViewReader list(listWindow);
  // Stops the test on a difference, because the clicks below rely on these three rows in this
  // order.
  ASSERT_EQ(list.rows(), (zeltest::win32::Rows{{L"Set", L"Kitchen", L"12345", L"Okay"},
                                               {L"Run", L"Hello", L"23456", L"Okay"},
                                               {L"Set", L"Wrapped", L"65535", L"Fail"}}));

  HWND memo = control(ControlId::Memo);
  // Row rectangles and click points share the list's client coordinates. 20 pixels from the left
  // is inside the first column, which is 60 wide, and the vertical middle keeps clear of the
  // neighbouring rows.
  const auto clickRow = [&](int row) {
    const RECT r = list.rowRect(row);
    zeltest::win32::clickAt(listWindow, {r.left + 20, (r.top + r.bottom) / 2});
  };
  clickRow(1);
  // The click is only posted to this thread, so nothing happens until pumpUntil dispatches it. The
  // record's \n has to arrive as \r\n, the line break an edit control shows.
  EXPECT_TRUE(zeltest::win32::pumpUntil([&] { return textOf(memo) == L"Hello world\r\nsecond line"; }))
      << "memo: " << testing::PrintToString(textOf(memo));
  clickRow(2);
  EXPECT_TRUE(zeltest::win32::pumpUntil([&] { return textOf(memo) == L"Fehler beim Schreiben"; }));
  clickRow(0);  // a successful "Set": nothing to say
  EXPECT_TRUE(zeltest::win32::pumpUntil([&] { return textOf(memo).empty(); }));
  // Fills the text area again; it is already empty after row 0, and the click beside the rows
  // could not be seen to clear it.
  clickRow(1);
  ASSERT_TRUE(zeltest::win32::pumpUntil([&] { return !textOf(memo).empty(); }));
  // Beside the rows: no row is selected, and the text area empties.
  const RECT last = list.rowRect(2);
  zeltest::win32::clickAt(listWindow, {last.left + 20, last.bottom + 20});
  EXPECT_TRUE(zeltest::win32::pumpUntil([&] { return textOf(memo).empty(); }));
  // Starting from -1 searches from the first row on, and an answer of -1 means that no row is
  // selected.
  EXPECT_EQ(::SendMessageW(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
}

TEST_F(Win32DebugWindow, ResizingMovesTheControlsByTheirAnchors) {
  // Margins and the host label's place are taken before the resize, to be compared with those
  // after it.
  const int stateMargin = rightMargin(ControlId::LblState);
  const int kernelMargin = rightMargin(ControlId::LblKernel);
  const RECT host = placeInParent(control(ControlId::LblHost));
  growBy(100, 60);
  // 422 + 100 and 285 + 60. The numbers below depend on this size, so the test stops if the window
  // did not take it.
  ASSERT_EQ(clientSize().cx, 522);
  ASSERT_EQ(clientSize().cy, 345);
  // The list stretches both ways: its left and top stay, its right edge goes from 413 to 513 and
  // its bottom from 210 to 270.
  const RECT list = placeInParent(control(ControlId::ListView));
  EXPECT_EQ(list.left, 8);
  EXPECT_EQ(list.top, 104);
  EXPECT_EQ(list.right, 513);
  EXPECT_EQ(list.bottom, 270);
  // The text area widens but keeps its height of 61. It moves down by 60, so the gap of 6 below
  // the list remains.
  const RECT memo = placeInParent(control(ControlId::Memo));
  EXPECT_EQ(memo.left, 9);
  EXPECT_EQ(memo.top, 276);
  EXPECT_EQ(memo.right, 514);
  EXPECT_EQ(memo.bottom, 337);
  const RECT panel = placeInParent(control(ControlId::Panel1));
  // The panel only widens; its height of 3 must not follow the window's.
  EXPECT_EQ(panel.right, 513);
  EXPECT_EQ(panel.bottom - panel.top, 3);
  EXPECT_EQ(rightMargin(ControlId::LblState), stateMargin);
  EXPECT_EQ(rightMargin(ControlId::LblKernel), kernelMargin);
  EXPECT_EQ(placeInParent(control(ControlId::LblState)).top, 41);
  // Anchored to the left, so neither edge may move with the window's width.
  const RECT hostAfter = placeInParent(control(ControlId::LblHost));
  EXPECT_EQ(hostAfter.left, host.left);
  EXPECT_EQ(hostAfter.right, host.right);

  // Shrinking back must restore the design positions, which shows that repeated resizing does not
  // add up errors.
  growBy(-100, -60);
  EXPECT_EQ(placeInParent(control(ControlId::ListView)).bottom, 210);
  EXPECT_EQ(placeInParent(control(ControlId::Memo)).top, 216);
}

}  // namespace
