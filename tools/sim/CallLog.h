// The simulator's call log: one JSON line per call, for tests and demonstrations to read.
#pragma once

#include "tools/common/JsonValues.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zel::sim {

// One call as the log shows it, filled in as far as the request could be read.
struct CallRecord {
  std::string_view service;
  std::string soapAction;
  std::optional<std::string> operation;  // none when the request names none
  Json args;                             // by parameter name; null when they could not be read
  std::optional<std::string> fault;      // the fault's text, none for an answer

  // {"service", "operation", "soapaction", "args", "fault"}, in that order.
  [[nodiscard]] Json toJson() const;
};

class CallLog {
 public:
  // Null for no log.
  void setStream(std::ostream* out) { out_ = out; }
  // Flushed at once, so that a reader sees the call before its answer goes out.
  void write(const CallRecord& record);

 private:
  std::ostream* out_ = nullptr;
};

}  // namespace zel::sim
