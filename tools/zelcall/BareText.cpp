#include "BareText.h"

#include <nlohmann/json.hpp>

namespace zel {

std::string bareText(const Json& value, JsonLayout layout) {
  if (value.is_object() && value.size() == 2 && value.contains("type") && value.contains("value"))
    return bareText(value["value"], layout);
  if (value.is_string()) return value.get<std::string>();
  // As JsonWriter writes it: dump()'s text, invalid UTF-8 replaced.
  return value.dump(layout == JsonLayout::Indented ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zel
