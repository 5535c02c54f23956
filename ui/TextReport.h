// The debug window's content as text, for runs that have no display to show the window on.
#pragma once

#include "Report.h"

#include <string>
#include <string_view>

namespace zel::ui {

// Writes backslash, tab, CR and LF as \\ \t \r \n so that one record always stays one line.
std::string escapeReportField(std::string_view text);

// The header lines (caption, host, port, state, version), the column line and one
// tab-separated line per record.
std::string textReport(const DebugReport& report);

}  // namespace zel::ui
