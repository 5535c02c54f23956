#include "TextReport.h"

#include "KernelVersion.h"

#include <ostream>

namespace zel::ui {

std::string escapeReportField(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      case '\n': escaped += "\\n"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

void writeTextReport(std::ostream& out, const DebugReport& report) {
  out << "ZELCommand - Debug\n"
      << "Host: " << report.host << '\n'
      << "Port: " << report.port << '\n'
      << "State: " << (report.connected ? "Good" : "Failed") << '\n'
      << "ZEL Kernel: " << formatKernelVersion(report.kernelVersion) << '\n'
      << "Action\tParameter\tID\tFound\tMessage\n";
  if (!report.list) {
    return;
  }
  for (const TDebug& record : *report.list) {
    // unsigned{} keeps a uint16_t from printing as anything but a plain decimal number.
    out << record.Action << '\t' << escapeReportField(record.Parameter) << '\t'
        << unsigned{record.ID} << '\t' << (record.Success ? "Okay" : "Fail") << '\t'
        << escapeReportField(record.Message) << '\n';
  }
}

}  // namespace zel::ui
