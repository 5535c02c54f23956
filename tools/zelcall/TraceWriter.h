// zelcall --trace: what the transport reports, written as it goes. Head lines of a request
// begin with "> ", those of an answer with "< "; bodies are written as they travelled. The
// transport has masked the credentials before they get here.
#pragma once

#include "client/http/ConnectionSettings.h"

#include <ostream>
#include <string_view>

namespace zel::zelcall {

class TraceWriter {
 public:
  explicit TraceWriter(std::ostream& out) : out_(&out) {}
  // The stream is asked for when the first trace is written: a run without --trace makes none.
  explicit TraceWriter(std::ostream& (*open)()) : open_(open) {}
  void write(TraceEvent event, std::string_view bytes);
  // Ends a body that did not end its last line.
  void finish();

 private:
  std::ostream& out();

  std::ostream* out_ = nullptr;
  std::ostream& (*open_)() = nullptr;
  bool atLineStart_ = true;
  bool inBody_ = false;
};

}  // namespace zel::zelcall
