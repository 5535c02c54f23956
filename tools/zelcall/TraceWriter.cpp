#include "TraceWriter.h"

namespace zel::zelcall {

std::ostream& TraceWriter::out() {
  if (out_ == nullptr) out_ = &open_();
  return *out_;
}

void TraceWriter::write(TraceEvent event, std::string_view bytes) {
  std::ostream& stream = out();
  const bool body = event == TraceEvent::RequestBody || event == TraceEvent::ResponseBody;
  if (body != inBody_ && !atLineStart_) {
    stream << '\n';
    atLineStart_ = true;
  }
  inBody_ = body;
  if (body) {
    stream << bytes;
    if (!bytes.empty()) atLineStart_ = bytes.back() == '\n';
  } else {
    // A head may come in pieces (the status line before the rest): a piece that goes on with
    // a line gets no second marker.
    const std::string_view marker = event == TraceEvent::RequestHead ? "> " : "< ";
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      std::string_view line = bytes.substr(0, end);
      bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
      const bool complete = end != std::string_view::npos;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // lines end in LF here
      if (atLineStart_) stream << (line.empty() && complete ? marker.substr(0, 1) : marker);
      stream << line;
      if (complete) stream << '\n';
      atLineStart_ = complete;
    }
  }
  stream.flush();
}

void TraceWriter::finish() {
  if (out_ == nullptr) return;  // nothing written
  if (!atLineStart_) *out_ << '\n';
  atLineStart_ = true;
  out_->flush();
}

}  // namespace zel::zelcall
