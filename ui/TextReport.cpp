/*
 * Builds the report as one string from the same layout table the windows read. textReport() writes
 * the header and column lines, then passes each record's cells and its message, the extra last
 * column, through escapeReportField().
 */
#include "TextReport.h"

#include "DebugWindowLayout.h"
#include "KernelVersion.h"

#include <string>

namespace zel::ui {

std::string escapeReportField(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      // The backslash is doubled so that a literal backslash followed by "t" stays distinct from
      // an escaped tab.
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        escaped += c;
        break;
    }
  }
  return escaped;
}

std::string textReport(const DebugReport& report) {
  namespace window = debug_window;
  std::string text = std::string(window::kCaption) + "\nHost: " + report.host +
                     "\nPort: " + std::to_string(report.port) + "\nState: " + window::stateText(report.connected) +
                     "\nZEL Kernel: " + formatKernelVersion(report.kernelVersion) + '\n';
  for (const window::Column& column : window::kColumns) {
    text += column.caption;
    text += '\t';
  }
  text += "Message\n";
  // Without a list the report ends after the column line, just as with an empty one.
  if (!report.list) {
    return text;
  }
  for (const TDebug& record : *report.list) {
    for (const std::string& cell : window::rowCells(record)) {
      text += escapeReportField(cell);
      text += '\t';
    }
    text += escapeReportField(record.Message);
    text += '\n';
  }
  return text;
}

}  // namespace zel::ui
