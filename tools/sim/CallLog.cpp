#include "CallLog.h"

#include <nlohmann/json.hpp>

namespace zel::sim {

Json CallRecord::toJson() const {
  Json entry = Json::object();
  entry["service"] = service;
  entry["operation"] = operation ? Json(*operation) : Json();
  entry["soapaction"] = soapAction;
  entry["args"] = args;
  entry["fault"] = fault ? Json(*fault) : Json();
  return entry;
}

void CallLog::write(const CallRecord& record) {
  if (out_ == nullptr) return;
  // Texts from the request need not be UTF-8; the log stays readable JSON all the same.
  *out_ << record.toJson().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  out_->flush();
}

}  // namespace zel::sim
