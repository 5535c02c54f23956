// The debug window as data: its controls with their places, anchors, texts and looks, its
// columns, its frame and the words it shows. Every form of the window reads this one table:
// the Qt window, the native Windows window and the text report.
#pragma once

#include "UDebug.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zel::ui::debug_window {

struct Size {
  int width;
  int height;
  friend constexpr bool operator==(Size, Size) = default;
};

struct Point {
  int x;
  int y;
};

struct Rect {
  int left;
  int top;
  int width;
  int height;
  [[nodiscard]] constexpr int right() const { return left + width; }  // one past the last column
  [[nodiscard]] constexpr int bottom() const { return top + height; }
  friend constexpr bool operator==(Rect, Rect) = default;
};

enum Anchor : unsigned {
  kAnchorLeft = 1u << 0,
  kAnchorTop = 1u << 1,
  kAnchorRight = 1u << 2,
  kAnchorBottom = 1u << 3,
};

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
inline constexpr Rgb kMaroon{128, 0, 0};
inline constexpr Rgb kGreen{0, 128, 0};

enum class Kind { Label, Separator, List, Memo };
enum class TextColour { Window, Maroon };

struct Control {
  const char* name;
  Kind kind;
  Rect place;  // in the design client area
  unsigned anchors;
  const char* text;  // the initial text; nullptr: none
  bool bold = false;
  int fontPixels = 0;  // 0: the window's
  bool alignRight = false;
  TextColour colour = TextColour::Window;
};

// The controls in creation order (and tab order); ControlId indexes this table.
enum class ControlId : std::size_t {
  Label1,
  Panel1,
  Label2,
  LblHost,
  Label4,
  LblPort,
  LblState,
  Label3,
  LblKernel,
  Label5,
  ListView,
  Memo,
};

inline constexpr std::array<Control, 12> kControls{{
    {"Label1",
     Kind::Label,
     {8, 13, 63, 13},
     kAnchorLeft | kAnchorTop,
     "Connection",
     true,
     0,
     false,
     TextColour::Maroon},
    {"Panel1", Kind::Separator, {8, 32, 405, 3}, kAnchorLeft | kAnchorTop | kAnchorRight, nullptr},
    {"Label2", Kind::Label, {24, 41, 26, 13}, kAnchorLeft | kAnchorTop, "Host:"},
    {"LblHost", Kind::Label, {56, 41, 53, 13}, kAnchorLeft | kAnchorTop, "not given", true},
    {"Label4", Kind::Label, {26, 60, 24, 13}, kAnchorLeft | kAnchorTop, "Port:"},
    {"LblPort", Kind::Label, {56, 60, 53, 13}, kAnchorLeft | kAnchorTop, "not given", true},
    {"LblState", Kind::Label, {350, 41, 58, 16}, kAnchorTop | kAnchorRight, "Unknown", true, 13},
    {"Label3", Kind::Label, {325, 2, 53, 13}, kAnchorTop | kAnchorRight, "ZEL Kernel:"},
    {"LblKernel", Kind::Label, {391, 2, 22, 13}, kAnchorTop | kAnchorRight, "0.00", false, 0, true},
    {"Label5", Kind::Label, {8, 86, 36, 13}, kAnchorLeft | kAnchorTop, "Debug", true, 0, false, TextColour::Maroon},
    {"ListView", Kind::List, {8, 104, 405, 106}, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom, nullptr},
    {"Memo", Kind::Memo, {9, 216, 405, 61}, kAnchorLeft | kAnchorRight | kAnchorBottom, ""},
}};

constexpr const Control& control(ControlId id) { return kControls[static_cast<std::size_t>(id)]; }

struct Column {
  const char* caption;
  int width;
  int minimumWidth;
  int maximumWidth;  // 0: none
};

inline constexpr std::array<Column, 4> kColumns{{
    {"Action", 60, 60, 0},
    {"Parameter", 220, 220, 0},
    {"ID", 50, 50, 0},
    {"Found", 70, 70, 70},
}};

// The frame: drawn at 96 dpi for this client area, placed at this screen position.
inline constexpr const char* kCaption = "ZELCommand - Debug";
inline constexpr Size kDesignClientSize{422, 285};
inline constexpr Point kDesignPosition{546, 125};
// The minimum is one of the outer size, drawn for the frame of its time (4-pixel borders,
// 19-pixel caption): where frames differ, the client area is bounded with that frame.
inline constexpr Size kMinimumOuterSize{430, 300};
inline constexpr Size kClassicFrameExtent{8, 27};
inline constexpr Size kMinimumClientSize{kMinimumOuterSize.width - kClassicFrameExtent.width,
                                         kMinimumOuterSize.height - kClassicFrameExtent.height};
inline constexpr const char* kFontFace = "Tahoma";
inline constexpr int kFontPixels = 11;

// What the window says of the connection and of each record.
inline constexpr const char* kStateGood = "Good";
inline constexpr const char* kStateFailed = "Failed";
inline constexpr const char* kFoundOkay = "Okay";
inline constexpr const char* kFoundFail = "Fail";

inline const char* stateText(bool connected) { return connected ? kStateGood : kStateFailed; }

// A record's cells, one per column: the ID as an unsigned decimal number, "Okay" or "Fail".
inline std::array<std::string, kColumns.size()> rowCells(const TDebug& record) {
  return {record.Action, record.Parameter, std::to_string(unsigned{record.ID}),
          record.Success ? kFoundOkay : kFoundFail};
}

}  // namespace zel::ui::debug_window
