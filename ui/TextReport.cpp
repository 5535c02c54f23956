#include "TextReport.h"

#include "KernelVersion.h"

#include <string>

namespace zel::ui {

std::string escapeReportField(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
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
  std::string text = "ZELCommand - Debug\nHost: " + report.host + "\nPort: " + std::to_string(report.port) +
                     "\nState: " + (report.connected ? "Good" : "Failed") +
                     "\nZEL Kernel: " + formatKernelVersion(report.kernelVersion) +
                     "\nAction\tParameter\tID\tFound\tMessage\n";
  if (!report.list) {
    return text;
  }
  for (const TDebug& record : *report.list) {
    text += record.Action;
    text += '\t';
    text += escapeReportField(record.Parameter);
    text += '\t';
    text += std::to_string(record.ID);
    text += record.Success ? "\tOkay\t" : "\tFail\t";
    text += escapeReportField(record.Message);
    text += '\n';
  }
  return text;
}

}  // namespace zel::ui
