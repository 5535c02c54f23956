// What the two boxes that can end a run say, whichever system draws them: their captions, and
// the last-resort report's text.
#pragma once

#include <string>
#include <string_view>

namespace zel::ui {

inline constexpr const char* kErrorBoxCaption = "ZELCommand";
inline constexpr const char* kFatalErrorBoxCaption = "ZELCommand - Error";

// "<kind>: <text>", as the box and its text form show an error nothing caught.
inline std::string fatalErrorText(std::string_view kind, std::string_view text) {
  std::string line(kind);
  line += ": ";
  line += text;
  return line;
}

}  // namespace zel::ui
